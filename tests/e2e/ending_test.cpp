#include "backup/temporary_files.h"
#include "scenario_support.h"
#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>

// The program ended in other ways than by its close box.

namespace {
// Where pid's open descriptor on file stands; nothing while it has none open on it.
std::optional<qint64> OffsetOfOpenFile(qint64 pid, const QString& file) {
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::System)) {
        if (QFile::symLinkTarget(folder + u'/' + fd) != file)
            continue;
        const QString info =
            QString::fromLatin1(readFile(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd)));
        for (const QString& line : info.split(u'\n')) {
            if (line.startsWith(QLatin1String("pos:")))
                return line.mid(4).trimmed().toLongLong();
        }
    }
    return std::nullopt;
}

// True when the file system of folder makes a copy by sharing blocks, at once.
bool ClonesFiles(const QString& folder) {
    const QString original = folder + "/clone-probe";
    writeFile(original, "probe");
    QFile from(original);
    QFile to(original + ".copy");
    const bool cloned = from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly) &&
                        ::ioctl(to.handle(), FICLONE, from.handle()) == 0;
    from.remove();
    to.remove();
    return cloned;
}

bool SameContent(const QString& first, const QString& second) {
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 kChunk = 4 * 1024 * 1024;
    while (!a.atEnd()) {
        if (a.read(kChunk) != b.read(kChunk))
            return false;
    }
    return true;
}
} // namespace

// Changes to the list reach the settings store within a second, and a termination request
// closes the program as its close box does; either way the next start shows the same list.
TEST_F(ScreenReaderTest, TheListOutlivesATerminatedOrKilledProgram) {
    struct Case {
        int signal;
        bool endsNormally; // ran the close sequence and exited with 0
    };
    for (const Case c :
         {Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGHUP, true}, Case{SIGKILL, false}}) {
        SCOPED_TRACE(::strsignal(c.signal));
        session.writeSettings("[Tallowick]\nStartStopState=Off\n");
        ChildProcess& first = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", first.pid()));
        ASSERT_TRUE(press(first.pid(), "Load Sample/Example Files"));
        ASSERT_TRUE(press(first.pid(), "No")); // do not open the samples' folder
        QStringList added;
        ASSERT_TRUE(WaitUntil([&] {
            added = listRows(first.pid()).value_or(QStringList());
            return !added.isEmpty();
        }));
        const QString stored = added.join(u';') + u';';
        if (c.signal == SIGKILL) { // nothing runs at a kill: the list must be stored already
            ASSERT_TRUE(WaitUntil([&] { return session.setting("Files") == stored; }));
        }
        first.sendSignal(c.signal);
        const auto exitCode = first.waitForExit();
        EXPECT_EQ(exitCode.has_value(), c.endsNormally);
        if (c.endsNormally) {
            EXPECT_EQ(exitCode, 0);
        }
        EXPECT_EQ(session.setting("Files"), stored);

        ChildProcess& next = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", next.pid()));
        QStringList shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = listRows(next.pid()).value_or(QStringList());
            return shown == added;
        })) << shown.join(", ").toStdString();
        next.stop();
    }
}

// A kill in the middle of copying a large file leaves the earlier backup as it was, and the
// next start's run makes the new one and clears what the killed run left.
TEST_F(DesktopTest, AKillInTheMiddleOfACopyKeepsTheEarlierBackup) {
    constexpr qint64 kSize = 512LL * 1024 * 1024;
    const QString folder = session.root() + "/work";
    const QString big = folder + "/big.bin";
    const QString backup = folder + "/big.bin Backup.bin";
    const QByteArray earlier = QByteArray(64 * 1024, 'e') + "the earlier backup";
    writeFile(backup, earlier);
    if (ClonesFiles(folder))
        GTEST_SKIP() << "this file system copies a file at once by sharing its blocks, so no "
                        "copy is ever in the middle";
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray chunk(8 * 1024 * 1024, 'n');
        for (qint64 written = 0; written < kSize; written += chunk.size())
            ASSERT_EQ(file.write(chunk), chunk.size());
    }
    session.writeSettings("[Tallowick]\nOftenIndex=1\nInclude%20Date=Off\nFiles=\"" + big.toUtf8() +
                          ";\"\n");
    ChildProcess& killed = session.startTallowick();
    // Caught between its first and its last piece, the copy is in the middle.
    bool midCopy = false;
    const QDeadlineTimer deadline(kPatience);
    while (!midCopy && !deadline.hasExpired() && killed.isRunning()) {
        const auto offset = OffsetOfOpenFile(killed.pid(), big);
        midCopy = offset && *offset > 0 && *offset < kSize;
        if (!midCopy)
            QThread::usleep(500);
    }
    killed.sendSignal(SIGKILL);
    ASSERT_TRUE(midCopy);
    EXPECT_FALSE(killed.waitForExit().has_value());
    EXPECT_EQ(readFile(backup), earlier);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_TRUE(name.startsWith("big.bin") || IsTemporaryName(name)) << name.toStdString();
    const QString log = session.tempFolder() + "/Tallowick.txt";
    EXPECT_FALSE(readFile(log).contains("big.bin was backup saved"));

    ChildProcess& next = session.startTallowick();
    ASSERT_TRUE(WaitUntil([&] { return readFile(log).contains("big.bin was backup saved"); }));
    EXPECT_TRUE(SameContent(backup, big));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"big.bin", "big.bin Backup.bin"}));
    next.stop();
}
