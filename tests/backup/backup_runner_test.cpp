/*
 * Tests BackupRunner, which reports a run by signals: started, progress, entryFinished,
 * failureReported and finished, the last carrying a RunSummary. Each test waits on a QSignalSpy of
 * finished before checking, and a runner accepts a new start only once its run has finished. The
 * tests also show what a runner keeps between its runs: the copies it made and what went into its
 * last archive.
 */
#include "backup/backup_runner.h"
#include "backup/work_folder.h"
#include "backup_test_support.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

// Fixture giving a fresh folder per test and options() aimed at it.
class BackupRunnerTest : public BackupTest {};

TEST_F(BackupRunnerTest, SignalsArriveInOrderOnTheUiThreadAndASecondStartIsRefused) {
    BackupRunner runner;
    QStringList heard;
    QList<QThread*> threads;
    // Records each signal with the thread it arrived on, so both the order and the receiving
    // thread can be checked.
    const auto note = [&](const QString& what) {
        heard.append(what);
        threads.append(QThread::currentThread());
    };
    QObject::connect(&runner, &BackupRunner::started,
                     [&](int n) { note("started " + QString::number(n)); });
    QObject::connect(&runner, &BackupRunner::progress, [&] { note("progress"); });
    QObject::connect(&runner, &BackupRunner::entryFinished,
                     [&](const EntryResult& r) { note("entry " + QString::number(r.index)); });
    QObject::connect(&runner, &BackupRunner::failureReported,
                     [&](const FailureReport& r) { note("failure " + QString::number(r.step)); });
    QObject::connect(&runner, &BackupRunner::finished, [&] { note("finished"); });
    QSignalSpy finished(&runner, &BackupRunner::finished);

    BackupOptions o = options();
    o.zipMode = true;
    // The second entry does not exist, so it brings a problem of its own.
    o.entries = {source("a.txt", "a"), path("src/gone.txt")};
    o.historyLogPath = path("temp"); // a folder: its lines cannot be written
    ASSERT_TRUE(runner.start(o));
    EXPECT_TRUE(runner.isRunning());
    QString refusal;
    // Refused while the first run goes on, with the reason written through the pointer.
    EXPECT_FALSE(runner.start(o, &refusal));
    EXPECT_EQ(refusal, "A backup is already running.");
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(runner.isRunning());

    // Progress is removed before comparing, so only the order of the other signals is checked:
    // failures first, then the entry results, then finished.
    heard.removeAll("progress");
    EXPECT_EQ(heard, QStringList({"started 2", "failure 156", "failure 174", "entry 1", "entry 2",
                                  "finished"}));
    // Each handler ran on the application's main thread.
    EXPECT_EQ(threads, QList<QThread*>(threads.size(), QCoreApplication::instance()->thread()));
    const auto summary = finished[0][0].value<RunSummary>();
    // The status counts one problem and, in place of the pointer to the history log, names the
    // log's write error.
    EXPECT_EQ(summary.status,
              problemStatus(1).replace(" - see the history log",
                                       " - the history log could not be written: Is a directory"));
    EXPECT_EQ(summary.entries, 2);

    EXPECT_TRUE(runner.start(o)); // free again once finished
    ASSERT_TRUE(finished.wait(60000));
}

// A zip run that waits for another process's work folder can be stopped, or its runner
// destroyed, and leaves the destination as it was.
TEST_F(BackupRunnerTest, StopEndsAWaitingRunAndDestructionJoinsIt) {
    BackupOptions o = options();
    o.zipMode = true;
    o.entries = {source("a.txt", "a")};
    // Holding the work folder's lock makes the run wait as though another process were using it.
    QLockFile otherRun(WorkFolderLockPath(o.temporaryFolder));
    ASSERT_TRUE(otherRun.tryLock());

    BackupRunner runner;
    QSignalSpy finished(&runner, &BackupRunner::finished);
    ASSERT_TRUE(runner.start(o));
    // Asked to stop right after starting, while it still waits; its summary must say Stopped.
    runner.requestStop();
    ASSERT_TRUE(finished.wait(60000));
    const auto summary = finished[0][0].value<RunSummary>();
    EXPECT_EQ(summary.verdict, RunVerdict::Stopped);
    EXPECT_EQ(summary.status, "Auto Backup stopped at " + kNowText);

    auto doomed = std::make_unique<BackupRunner>();
    ASSERT_TRUE(doomed->start(o));
    // A zero wait returns false at once while the run still waits; reset then destroys the runner
    // in the middle of its run.
    EXPECT_FALSE(doomed->waitForFinished(0));
    doomed.reset();

    // Neither run may leave a file in the destination or a line in the history log.
    EXPECT_TRUE(namesIn("dest").isEmpty());
    EXPECT_TRUE(historyLines().isEmpty());
}

// The runner remembers its runs' copies: with a new stamped name each run, an unchanged file
// is copied once; a new runner, as after a restart, finds that copy by its name.
TEST_F(BackupRunnerTest, RemembersCopiesAcrossItsRuns) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.entries = {source("a.txt", "a")};
    letSettle(o.entries);
    int minutes = 0;
    // Each run moves the clock a minute on, so each stamped name differs.
    o.clock = [&minutes] { return kNow.addSecs(60 * minutes); };
    const auto runWith = [&](BackupRunner& runner) {
        QSignalSpy entries(&runner, &BackupRunner::entryFinished);
        QSignalSpy finished(&runner, &BackupRunner::finished);
        ++minutes;
        EXPECT_TRUE(runner.start(o));
        EXPECT_TRUE(finished.wait(60000));
        EXPECT_EQ(entries.size(), 1);
        // Whether the one entry was found already backed up instead of copied.
        return entries.value(0).value(0).value<EntryResult>().upToDate;
    };
    BackupRunner runner;
    // The first run copies; the second finds its own copy; a fresh runner still finds it by name,
    // so dest keeps one file.
    EXPECT_FALSE(runWith(runner));
    EXPECT_TRUE(runWith(runner));
    EXPECT_EQ(namesIn("dest").size(), 1);
    BackupRunner later;
    EXPECT_TRUE(runWith(later));
    EXPECT_EQ(namesIn("dest").size(), 1);
}

// A runner remembers, for its life, what went into the last archive it made.
TEST_F(BackupRunnerTest, ARunnerMakesNoNewArchiveOfUnchangedFiles) {
    BackupOptions o = options();
    o.zipMode = true;
    o.entries = {source("a.txt", "a"), source("b.txt", "b")};
    letSettle(o.entries);
    const QString archive = path("dest/Backup.zip");
    const auto run = [&](BackupRunner& runner) {
        QSignalSpy finished(&runner, &BackupRunner::finished);
        QSignalSpy entries(&runner, &BackupRunner::entryFinished);
        EXPECT_TRUE(runner.start(o));
        EXPECT_TRUE(finished.wait(60000));
        EXPECT_EQ(finished[0][0].value<RunSummary>().status, kComplete);
        // Starts false when there were no entry results, so such a run never counts as up to date.
        bool upToDate = !entries.isEmpty();
        for (const QList<QVariant>& entry : entries)
            upToDate = upToDate && entry[0].value<EntryResult>().upToDate;
        return upToDate;
    };
    BackupRunner runner;
    EXPECT_FALSE(run(runner));
    // Must still equal this after the second run: the archive was not made again.
    const FileState made = StateOf(archive);
    EXPECT_TRUE(run(runner));
    EXPECT_EQ(StateOf(archive), made);
    BackupRunner another; // as after a new start of the program
    // A new runner holds no memory of the last archive and makes it again.
    EXPECT_FALSE(run(another));
}
