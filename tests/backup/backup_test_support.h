#pragma once

#include "backup/backup_options.h"
#include "backup/save_all.h"
#include "core/history_log.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <optional>
#include <utility>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// 13:05:09 on 7 December 2026, under English (United States) settings.
inline const QDateTime kNow(QDate(2026, 12, 7), QTime(13, 5, 9));
inline const QString kNowText = QStringLiteral("12/7/26 1:05:09 PM");
inline const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

inline const QString kComplete = "Auto Backup Complete at " + kNowText;

inline QString problemStatus(int n) {
    return QStringLiteral("Auto Backup finished with %1 problem(s) at %2 - see the history log")
        .arg(n)
        .arg(kNowText);
}

inline QString savedLine(const QString& name) {
    return name + " was backup saved at " + kNowText;
}

inline QString notBackedUpLine(const QString& name, const QString& reason) {
    return name + " was not backed up at " + kNowText + ": " + reason;
}

// Bytes that neither compress nor repeat in a short period.
inline QByteArray patterned(qint64 size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u + static_cast<quint8>(seed);
    for (qint64 i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<char>(state);
    }
    return bytes;
}

// Waits until the file system's clock has passed the last change of each file, as it has for
// any file changed more than a moment ago; a copy made in the same tick of that clock may carry
// the very same change time, and so not tell a change made after it.
inline void letSettle(const QStringList& files) {
    const auto changed = [](const QString& file) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        return std::pair(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    };
    for (const QString& file : files) {
        const QString probe = file + QStringLiteral(".clock");
        do
            writeFile(probe, "tick");
        while (changed(probe) <= changed(file));
        QFile::remove(probe);
    }
}

// Pieces of a zip file, for archives damaged on purpose: a little-endian field, a central
// directory entry of a stored empty member, and an end record.
inline QByteArray zipField(qint64 value, int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
    return bytes;
}
inline QByteArray zipDirectoryEntry(const QByteArray& name) {
    return QByteArray::fromHex("504b0102140014000000000000000000") + QByteArray(12, '\0') +
           zipField(name.size(), 2) + QByteArray(16, '\0') + name;
}
inline QByteArray zipEndRecord(qint64 entries, qint64 directorySize, qint64 directoryStart,
                               qint64 commentSize = 0) {
    return QByteArray::fromHex("504b050600000000") + zipField(entries, 2) + zipField(entries, 2) +
           zipField(directorySize, 4) + zipField(directoryStart, 4) + zipField(commentSize, 2);
}

// Hears a run the way the window does, and can stop it or act in the middle of a copy.
class RecordingObserver : public RunObserver {
public:
    void progress(int entry, int, const QString&, qint64 bytesDone) override {
        ++progressCalls;
        if (onProgress)
            onProgress(entry, bytesDone);
    }
    void entryFinished(const EntryResult& result) override { results.append(result); }
    void failure(const FailureReport& report) override { failures.append(report); }
    bool stopRequested() const override { return stop; }

    QList<EntryResult> results;
    QList<FailureReport> failures;
    int progressCalls = 0;
    bool stop = false;
    std::function<void(int entry, qint64 bytesDone)> onProgress;
};

// A fresh folder per test holding the sources, the destination, the temporary folder and an
// empty program folder.
class BackupTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_root.filePath(relative); }

    QString source(const QString& relative, const QByteArray& contents) {
        const QString file = path(QStringLiteral("src/") + relative);
        writeFile(file, contents);
        return file;
    }

    BackupOptions options() {
        for (const char* folder : {"dest", "temp", "program"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        BackupOptions o;
        o.destination = DestinationChoice::FixedFolder;
        o.destinationFolder = path(QStringLiteral("dest/"));
        o.temporaryFolder = path(QStringLiteral("temp"));
        o.programFolder = path(QStringLiteral("program"));
        o.historyLogPath = FormHistoryLogPath(o.temporaryFolder);
        o.clock = [] { return kNow; };
        o.locale = kEnglish;
        return o;
    }

    QStringList historyLines() const {
        const QString text =
            QString::fromUtf8(readFile(path(QStringLiteral("temp/Tallowick.txt"))));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Names in folder, temporary files included.
    QStringList namesIn(const QString& relative) const {
        return QDir(path(relative))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private:
    QTemporaryDir m_dir{TestEnvironment::root() + QStringLiteral("/backup-XXXXXX")};
    QDir m_root{m_dir.path()};
};

// A file system mounted on a folder for the life of this object, when this user may mount
// one (root); unmounted, lazily, at the end.
class ScopedMount {
public:
    // A tmpfs of the given size ("1m").
    static ScopedMount tmpfs(const QString& folder, const char* size) {
        ScopedMount mount(folder);
        const QByteArray options = QByteArray("size=") + size;
        mount.m_mounted =
            ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                                        options.constData()) == 0;
        return mount;
    }
    // A new file system in image, made by mkfs (a program and its options), on a loop device.
    static ScopedMount image(const QString& folder, const QString& image, qint64 bytes,
                             QStringList mkfs) {
        ScopedMount mount(folder);
        QFile file(image);
        const QString program = mkfs.takeFirst();
        mount.m_mounted = ::geteuid() == 0 && file.open(QIODevice::WriteOnly) &&
                          file.resize(bytes) && QProcess::execute(program, mkfs << image) == 0 &&
                          QProcess::execute("mount", {"-o", "loop", image, folder}) == 0;
        return mount;
    }
    ScopedMount(ScopedMount&& other) noexcept
        : m_folder(other.m_folder)
        , m_mounted(std::exchange(other.m_mounted, false)) {}
    ScopedMount& operator=(ScopedMount&&) = delete;
    ~ScopedMount() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    explicit ScopedMount(const QString& folder)
        : m_folder(folder) {
        QDir().mkpath(folder);
    }
    QString m_folder;
    bool m_mounted = false;
};

// A destination file system with too little room: a 1 MiB tmpfs, when this user may mount.
class FullDestinationTest : public BackupTest {
protected:
    void SetUp() override {
        m_mount = path("small");
        m_small.emplace(ScopedMount::tmpfs(m_mount, "1m"));
        if (!m_small->mounted())
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root and mount "
                            "permission); the full-destination case is not run";
    }
    void TearDown() override { m_small.reset(); }
    QString m_mount;
    std::optional<ScopedMount> m_small;
};
// A file system that keeps whole seconds (ext4 with small inodes) on a loop device, when this
// user may make and mount one.
class OneSecondFileSystemTest : public BackupTest {
protected:
    void SetUp() override {
        m_mount = path("ext4");
        m_ext4.emplace(ScopedMount::image(m_mount, path("ext4.img"), 16 * 1024 * 1024,
                                          {"mkfs.ext4", "-q", "-F", "-I", "128"}));
        if (!m_ext4->mounted())
            GTEST_SKIP() << "an ext4 file system with small inodes cannot be made and mounted "
                            "here (needs root, mkfs.ext4 and loop devices); the whole-second "
                            "case is not run";
    }
    void TearDown() override { m_ext4.reset(); }

    // Waits for the start of the next second, so that what follows likely falls within one.
    static void startOfASecond() {
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        while (QDateTime::currentSecsSinceEpoch() == second)
            QThread::msleep(5);
    }

    QString m_mount;
    std::optional<ScopedMount> m_ext4;
};
