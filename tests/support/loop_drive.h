#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// A backup drive that a test plugs in and takes out: a small ext4 file system in an image file,
// mounted on a folder over a loop device. Needs root, mkfs.ext4 and loop devices; made() is
// false where any of them is missing, and whyNot() then says so for the skip.
class LoopDrive {
public:
    LoopDrive(const QString& mountPoint, const QString& image)
        : m_mountPoint(mountPoint)
        , m_image(image) {
        QDir().mkpath(mountPoint);
        if (::geteuid() != 0)
            return;
        QFile file(image);
        m_made = file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024);
        file.close();
        m_made = m_made && run("mkfs.ext4", {"-q", "-F", image}) == 0 && plugIn();
    }
    ~LoopDrive() { takeOut(); }
    LoopDrive(const LoopDrive&) = delete;
    LoopDrive& operator=(const LoopDrive&) = delete;

    bool made() const { return m_made; }
    static const char* whyNot() {
        return "no drive can be made here (needs root, mkfs.ext4 and loop devices)";
    }

    bool plugIn() {
        if (!m_mounted)
            m_mounted = run("mount", {"-o", "loop", m_image, m_mountPoint}) == 0;
        return m_mounted;
    }
    // What is left is the bare mount point, a folder of the file system above it.
    void takeOut() {
        if (m_mounted && run("umount", {m_mountPoint}) == 0)
            m_mounted = false;
    }

private:
    static int run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QString m_mountPoint;
    QString m_image;
    bool m_made = false;
    bool m_mounted = false;
};
