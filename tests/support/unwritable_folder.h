#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

// Makes a folder refuse writes for the test's life, also for root, who ignores permission
// bits: its write permissions taken away, else immutable where the file system allows it, else
// a read-only bind mount of itself (both need root). made() is false when none of them holds.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& folder)
        : m_folder(folder)
        , m_permissions(QFile::permissions(folder)) {
        constexpr QFile::Permissions kWrite =
            QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        QFile::setPermissions(folder, m_permissions & ~kWrite);
        if (refusesWrites()) {
            m_made = true;
            return;
        }
        if (run("chattr", {"+i", folder}) == 0) {
            m_undo = {"chattr", {"-i", folder}};
        } else if (run("mount", {"--bind", folder, folder}) == 0) {
            m_undo = {"umount", {folder}};
            run("mount", {"-o", "remount,ro,bind", folder});
        }
        m_made = refusesWrites();
    }
    ~UnwritableFolder() {
        if (!m_undo.first.isEmpty())
            run(m_undo.first, m_undo.second);
        QFile::setPermissions(m_folder, m_permissions);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool made() const { return m_made; }

private:
    static int run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
    bool refusesWrites() const {
        QFile probe(m_folder + QStringLiteral("/.write-probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

    QString m_folder;
    QFile::Permissions m_permissions;
    std::pair<QString, QStringList> m_undo;
    bool m_made = false;
};
