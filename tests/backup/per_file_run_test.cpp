#include "backup/temporary_files.h"
#include "backup_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QDateTime kOldTime(QDate(2020, 3, 4), QTime(5, 6, 7));

void setModified(const QString& file, const QDateTime& when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class PerFileRunTest : public BackupTest {};

TEST_F(PerFileRunTest, CopiesUnderEveryNameFormInBothDestinations) {
    struct Case {
        DestinationChoice destination;
        bool stamp;
        StampForm form;
        QString folder; // relative to the test folder
        QString name;
    };
    const QList<Case> cases = {
        {DestinationChoice::FixedFolder, false, StampForm::None, "dest", "report.doc Backup.doc"},
        {DestinationChoice::FixedFolder, true, StampForm::DateAndTime, "dest",
         "report.doc Date Dec 7 2026 Time 01 05 09 PM.doc"},
        {DestinationChoice::FixedFolder, true, StampForm::DateOnly, "dest",
         "report.doc Dec 7 2026.doc"},
        {DestinationChoice::FileFolder, false, StampForm::None, "src/docs",
         "report.doc Backup.doc"},
        {DestinationChoice::FileFolder, true, StampForm::DateAndTime, "src/docs",
         "report.doc Date Dec 7 2026 Time 01 05 09 PM.doc"},
        {DestinationChoice::FileFolder, true, StampForm::DateOnly, "src/docs",
         "report.doc Dec 7 2026.doc"},
    };
    const QString report = source("docs/report.doc", "the report");
    setModified(report, kOldTime);
    int lines = 0;
    for (const Case& c : cases) {
        BackupOptions o = options();
        o.entries = {report};
        o.destination = c.destination;
        o.stamp = c.stamp;
        o.stampForm = c.form;
        RecordingObserver observer;
        const RunSummary summary = SaveAll(o, observer);
        EXPECT_EQ(summary.status, kComplete);
        const QString copy = path(c.folder + "/" + c.name);
        EXPECT_EQ(readFile(copy), "the report") << c.name.toStdString();
        EXPECT_EQ(QFileInfo(copy).lastModified(), kOldTime);
        ASSERT_EQ(observer.results.size(), 1);
        EXPECT_TRUE(observer.results[0].ok);
        EXPECT_EQ(observer.results[0].destination, copy);
        ASSERT_EQ(historyLines().size(), ++lines);
        EXPECT_EQ(historyLines().last(), savedLine("report.doc"));
        QFile::remove(copy);
    }
}

TEST_F(PerFileRunTest, EntriesThatCannotBeCopiedAreLoggedAsProblems) {
    const QString good = source("a/notes.txt", "notes");
    const QString readme = source("a/README", "no dot");
    const QString fifo = path("src/a/pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    BackupOptions o = options();
    o.entries = {good, path("src/a/gone.txt"), fifo, readme, path("src/a")};
    RecordingObserver observer;
    const RunSummary summary = SaveAll(o, observer);

    EXPECT_EQ(summary.status, problemStatus(3));
    EXPECT_EQ(summary.problems, 3);
    EXPECT_EQ(
        historyLines(),
        QStringList({savedLine("notes.txt"), notBackedUpLine("gone.txt", "source file not found"),
                     notBackedUpLine("pipe.txt", "not a regular file"), savedLine("README"),
                     notBackedUpLine("a", "not a regular file")}));
    EXPECT_EQ(namesIn("dest"), QStringList({"README Backup", "notes.txt Backup.txt"}));
    EXPECT_EQ(readFile(path("dest/README Backup")), "no dot");
    ASSERT_EQ(observer.results.size(), 5);
    EXPECT_EQ(observer.results[1].index, 2);
    EXPECT_FALSE(observer.results[1].ok);
    EXPECT_TRUE(observer.failures.isEmpty());
}

TEST_F(PerFileRunTest, MissingFolderOrChoiceIsAProblemPerEntry) {
    struct Case {
        DestinationChoice destination;
        QString folder;
        bool stamp;
        QString reason;
    };
    const QList<Case> cases = {
        {DestinationChoice::FixedFolder, "missing/", false, "destination folder not found"},
        {DestinationChoice::None, "dest/", false, "no destination chosen"},
        {DestinationChoice::FixedFolder, "dest/", true, "no date stamp form chosen"},
    };
    const QString file = source("x.txt", "x");
    for (const Case& c : cases) {
        QFile::remove(path("temp/Tallowick.txt"));
        BackupOptions o = options();
        o.entries = {file, file};
        o.destination = c.destination;
        o.destinationFolder = path(c.folder);
        o.stamp = c.stamp;
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, problemStatus(2));
        EXPECT_EQ(historyLines(), QStringList(2, notBackedUpLine("x.txt", c.reason)));
        EXPECT_TRUE(namesIn("dest").isEmpty());
    }
}

TEST_F(PerFileRunTest, EmptyListOrEmptyDestinationWritesNothing) {
    struct Case {
        QStringList entries;
        bool zipMode;
        DestinationChoice destination;
        QString status;
    };
    const QString file = source("x.txt", "x");
    const QList<Case> cases = {
        {{}, false, DestinationChoice::FixedFolder, "No files added to backup."},
        {{}, true, DestinationChoice::FixedFolder, "No files added to backup."},
        {{file}, false, DestinationChoice::FixedFolder, "No backup folder chosen."},
        {{file}, true, DestinationChoice::FileFolder, "No backup folder chosen."},
    };
    for (const Case& c : cases) {
        BackupOptions o = options();
        o.entries = c.entries;
        o.zipMode = c.zipMode;
        o.destination = c.destination;
        if (!c.entries.isEmpty())
            o.destinationFolder.clear();
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, c.status);
        EXPECT_TRUE(observer.results.isEmpty());
        EXPECT_TRUE(namesIn("dest").isEmpty());
        EXPECT_EQ(namesIn("src"), QStringList{"x.txt"});
        EXPECT_TRUE(QDir(path("temp")).isEmpty());
        EXPECT_TRUE(QDir(QDir::currentPath()).entryList({"x.txt *", "Backup*.zip"}).isEmpty());
    }
}

TEST_F(PerFileRunTest, ReplacesTheEarlierBackupAndClearsLeftoversOfEndedRuns) {
    const QString file = source("x.txt", "new");
    writeFile(path("dest/x.txt Backup.txt"), "old");
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForFinished());
    const QString endedLeftover =
        path(QStringLiteral("dest/.tallowick-tmp-%1-0123456789abcdef").arg(ended.processId()));
    const QString livingLeftover = path("dest/.tallowick-tmp-1-0123456789abcdef");
    writeFile(endedLeftover, "partial");
    writeFile(livingLeftover, "someone else's");
    BackupOptions o = options();
    o.entries = {file};
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    EXPECT_EQ(readFile(path("dest/x.txt Backup.txt")), "new");
    EXPECT_FALSE(QFile::exists(endedLeftover));
    EXPECT_TRUE(QFile::exists(livingLeftover));
}

TEST_F(PerFileRunTest, SourceChangingDuringTheCopyIsCopiedAgainOrReported) {
    struct Case {
        int changes; // how many copies see the source change under them
        QByteArray backup;
        QString line;
    };
    const QList<Case> cases = {
        {1, "old content, grown", savedLine("log.txt")},
        {2, "earlier backup",
         notBackedUpLine("log.txt", "the source file kept changing during the copy")},
    };
    for (const Case& c : cases) {
        QFile::remove(path("temp/Tallowick.txt"));
        const QString file = source("log.txt", "old content");
        writeFile(path("dest/log.txt Backup.txt"), "earlier backup");
        BackupOptions o = options();
        o.entries = {file};
        RecordingObserver observer;
        int changed = 0;
        qint64 last = 0;
        // Each copy of the file reports from its first piece again; change the source once in
        // each of the first c.changes copies.
        observer.onProgress = [&](int, qint64 bytesDone) {
            const bool newCopy = bytesDone > 0 && (last == 0 || bytesDone <= last);
            last = bytesDone;
            if (newCopy && changed < c.changes) {
                ++changed;
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::Append));
                f.write(changed == 1 ? ", grown" : "!");
            }
        };
        SaveAll(o, observer);
        EXPECT_EQ(readFile(path("dest/log.txt Backup.txt")), c.backup);
        EXPECT_EQ(historyLines(), QStringList{c.line});
        EXPECT_EQ(namesIn("dest"), QStringList{"log.txt Backup.txt"});
    }
}

TEST_F(PerFileRunTest, StoppedRunLeavesNoPartialFile) {
    const QString big = source("big.bin", patterned(20 * 1024 * 1024, 1));
    const QString small = source("small.txt", "small");
    writeFile(path("dest/big.bin Backup.bin"), "earlier");
    BackupOptions o = options();
    o.entries = {small, big, small};
    RecordingObserver observer;
    observer.onProgress = [&](int entry, qint64) { observer.stop = entry == 2; };
    const RunSummary summary = SaveAll(o, observer);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.status, "Auto Backup stopped at " + kNowText);
    EXPECT_EQ(readFile(path("dest/big.bin Backup.bin")), "earlier");
    EXPECT_EQ(namesIn("dest"), QStringList({"big.bin Backup.bin", "small.txt Backup.txt"}));
    EXPECT_EQ(historyLines(), QStringList({savedLine("small.txt"),
                                           notBackedUpLine("big.bin", "the backup was stopped")}));
}

// A process that copies a large file and is killed in the middle of it.
TEST_F(PerFileRunTest, KilledCopyLeavesThePreviousBackupAndItsLeftoverGoesNextRun) {
    const QByteArray earlier = patterned(300 * 1024, 3);
    const QString big = source("big.bin", patterned(24 * 1024 * 1024, 5));
    writeFile(path("dest/big.bin Backup.bin"), earlier);
    BackupOptions o = options();
    QProcess child;
    child.start(QDir(QCoreApplication::applicationDirPath()).filePath("backup_run_child"),
                {big, o.destinationFolder, o.historyLogPath});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.readLine().trimmed(), "copying");
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    EXPECT_EQ(readFile(path("dest/big.bin Backup.bin")), earlier);
    const QStringList names = namesIn("dest");
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(IsTemporaryName(names[0])) << names[0].toStdString();
    EXPECT_TRUE(historyLines().isEmpty());

    o.entries = {big};
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    EXPECT_EQ(namesIn("dest"), QStringList{"big.bin Backup.bin"});
    EXPECT_EQ(readFile(path("dest/big.bin Backup.bin")), readFile(big));
}

TEST_F(FullDestinationTest, KeepsThePreviousBackupAndLogsTheFailure) {
    const QByteArray earlier = patterned(200 * 1024, 7);
    writeFile(m_mount + "/big.bin Backup.bin", earlier);
    const QString big = source("big.bin", patterned(2 * 1024 * 1024, 9));
    BackupOptions o = options();
    o.entries = {big};
    o.destinationFolder = m_mount + "/";
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
    EXPECT_EQ(readFile(m_mount + "/big.bin Backup.bin"), earlier);
    EXPECT_EQ(QDir(m_mount).entryList(QDir::Files | QDir::Hidden),
              QStringList{"big.bin Backup.bin"});
    EXPECT_EQ(historyLines(), QStringList{notBackedUpLine("big.bin", "No space left on device")});
}
