#include "backup/file_copy.h"
#include "backup/work_folder.h"
#include "backup_test_support.h"
#include "core/history_log.h"
#include "core/platform.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QString unwrittenLogStatus(const QString& start, const QString& reason) {
    return start + " - the history log could not be written: " + reason;
}

// What lies at a path, to tell afterwards that nothing changed it.
struct Snapshot {
    QFileInfo info;
    QByteArray content;
    QStringList names; // of a folder
};

Snapshot snapshotOf(const QString& path) {
    QFileInfo info(path);
    info.setCaching(false);
    return {info, info.isFile() ? readFile(path) : QByteArray(),
            QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)};
}

void expectSame(const Snapshot& before, const QString& path) {
    const Snapshot after = snapshotOf(path);
    EXPECT_EQ(after.info.isSymLink(), before.info.isSymLink());
    EXPECT_EQ(after.info.ownerId(), before.info.ownerId());
    EXPECT_EQ(after.content, before.content);
    EXPECT_EQ(after.names, before.names);
}
} // namespace

class TemporaryFolderTest : public BackupTest {};

// With TEMP open to everyone, as /tmp is, names planted there by someone else (the work folder,
// the list file, the log: each as a link to a folder, a link to a file, or another user's) are
// never written to, gathered into or emptied, by runs of either kind or the clean-up at close.
TEST_F(TemporaryFolderTest, NamesPlantedInASharedTempAreLeftAlone) {
    enum class Kind { LinkToFolder, LinkToFile, OtherUsers };
    const QList<Kind> kinds =
        ::geteuid() == 0 ? QList<Kind>{Kind::LinkToFolder, Kind::LinkToFile, Kind::OtherUsers}
                         : QList<Kind>{Kind::LinkToFolder, Kind::LinkToFile};
    const QStringList names = {"temp_rodevazidu", "list.txt", "Tallowick.txt",
                               "temp_rodevazidu.lock"};
    const QString a = source("a.txt", "to back up");
    int round = 0;
    for (const QString& name : names) {
        for (const Kind kind : kinds) {
            SCOPED_TRACE(
                QStringLiteral("%1 as %2").arg(name).arg(static_cast<int>(kind)).toStdString());
            const QString root = path(QStringLiteral("round%1").arg(++round));
            // A new content each round, so the per-file run copies and logs it again.
            writeFile(a, QStringLiteral("to back up, round %1").arg(round).toUtf8());
            const QString shared = root + "/shared";
            const QString victim = root + "/victim";
            QDir().mkpath(shared);
            ::chmod(QFile::encodeName(shared).constData(), 01777);
            writeFile(victim + "/precious.txt", "precious");
            const QString planted = shared + "/" + name;
            switch (kind) {
            case Kind::LinkToFolder:
                ASSERT_TRUE(QFile::link(victim, planted));
                break;
            case Kind::LinkToFile:
                ASSERT_TRUE(QFile::link(victim + "/precious.txt", planted));
                break;
            case Kind::OtherUsers:
                if (name == "temp_rodevazidu")
                    writeFile(planted + "/theirs.txt", "theirs");
                else
                    writeFile(planted, "theirs");
                ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
                break;
            }
            const Snapshot plantedBefore = snapshotOf(planted);
            const Snapshot victimBefore = snapshotOf(victim);
            const Snapshot preciousBefore = snapshotOf(victim + "/precious.txt");

            const QByteArray savedTemp = qgetenv("TEMP");
            qputenv("TEMP", QFile::encodeName(shared));
            const TemporaryFolder temporary = ResolveTemporaryFolder();
            qputenv("TEMP", savedTemp);
            ASSERT_TRUE(temporary.usable()) << temporary.error.toStdString();
            BackupOptions o = options();
            o.entries = {a};
            o.temporaryFolder = temporary.path;
            o.historyLogPath = ResolveHistoryLogPath(temporary);
            for (const bool zip : {true, false}) {
                o.zipMode = zip;
                RecordingObserver observer;
                EXPECT_EQ(SaveAll(o, observer).status, kComplete) << "zip: " << zip;
            }
            RemoveRegularFilesIn(ZipWorkFolder(temporary.path));

            expectSame(plantedBefore, planted);
            expectSame(victimBefore, victim);
            expectSame(preciousBefore, victim + "/precious.txt");
            EXPECT_TRUE(QFile::exists(path("dest/Backup.zip")));
            EXPECT_TRUE(readFile(o.historyLogPath).contains(savedLine("a.txt").toUtf8()));
        }
    }
}

// The list file is made anew at every run, never written through what lies at its name.
TEST_F(TemporaryFolderTest, TheListFileIsNeverWrittenThroughALink) {
    writeFile(path("victim.txt"), "precious");
    const QString list = path("temp/list.txt");
    QDir().mkpath(path("temp"));
    ASSERT_TRUE(QFile::link(path("victim.txt"), list));
    WriteWholeFile(list, "a.txt\r\n");
    EXPECT_FALSE(QFileInfo(list).isSymLink());
    EXPECT_EQ(readFile(list), "a.txt\r\n");
    EXPECT_EQ(readFile(path("victim.txt")), "precious");
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(list).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A log that cannot be written is named in the status, not pointed to.
TEST_F(TemporaryFolderTest, AHistoryLogThatCannotBeWrittenIsNamedInTheStatus) {
    BackupOptions o = options();
    o.entries = {source("a.txt", "x")};
    QDir().mkpath(o.historyLogPath); // a folder where the log should be
    RecordingObserver observer;
    const RunSummary summary = SaveAll(o, observer);
    EXPECT_EQ(summary.status,
              unwrittenLogStatus("Auto Backup Complete at " + kNowText, "Is a directory"));
    // Every file is backed up, but what happened is not on record: not a clean run.
    EXPECT_EQ(summary.verdict, RunVerdict::HadProblems);
    o.entries.append(path("src/missing.txt"));
    EXPECT_EQ(SaveAll(o, observer).status,
              unwrittenLogStatus("Auto Backup finished with 1 problem(s) at " + kNowText,
                                 "Is a directory"));
}

// A full log whose old name is taken still takes every line, and each run says so until the
// old name is free again; then the log starts anew.
TEST_F(TemporaryFolderTest, AFullHistoryLogThatCannotBeMovedAsideIsNamedInTheStatus) {
    BackupOptions o = options();
    o.entries = {source("a.txt", "x")};
    {
        QFile log(o.historyLogPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.resize(kHistoryLogLimit));
    }
    const QString old = FormOldHistoryLogPath(o.historyLogPath);
    QDir().mkpath(old + "/inside");
    const QByteArray line = (savedLine("a.txt") + "\r\n").toUtf8();
    RecordingObserver observer;
    for (int run = 1; run <= 2; ++run) {
        source("a.txt", QByteArray(run, 'x')); // changed, so each run copies and logs it
        EXPECT_EQ(SaveAll(o, observer).status,
                  kComplete + " - the history log is full and could not be moved to " + old +
                      ": Is a directory");
        EXPECT_EQ(QFileInfo(o.historyLogPath).size(), kHistoryLogLimit + run * line.size());
    }
    QDir(old).removeRecursively();
    source("a.txt", "xxx");
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    EXPECT_EQ(QFileInfo(old).size(), kHistoryLogLimit + 2 * line.size());
    EXPECT_EQ(readFile(o.historyLogPath), line);
}

TEST_F(FullDestinationTest, AHistoryLogOnAFullDiskIsNamedInTheStatus) {
    QFile filler(m_mount + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    BackupOptions o = options();
    o.entries = {path("src/missing.txt")};
    o.historyLogPath = FormHistoryLogPath(m_mount);
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status,
              unwrittenLogStatus("Auto Backup finished with 1 problem(s) at " + kNowText,
                                 "No space left on device"));
}
