#include "scheduler/scheduler.h"

#include "backup/backup_runner.h"
#include "core/busy_state.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "core/settings_store.h"
#include "core/step_guard.h"
#include "options/stored_options.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"

#include <QDir>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
constexpr qint64 kSecond = 1000;

// The schedule with the watch on changed files: real stored options, a real runner, real
// folders and saves; the clock is the test's, so the quiet period passes at once.
class ChangeRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnvironment::resetSettings();
        QFile::remove(logPath());
        for (const char* name : {"report.txt", "notes.txt"}) {
            writeFile(folder.filePath(name), "first");
            entries << folder.filePath(name);
        }
    }
    void TearDown() override { runner.waitForFinished(10000); }

    void startWith(const QList<QPair<QString, QString>>& stored) {
        TestEnvironment::storeSettings(stored);
        options = std::make_unique<StoredOptions>(settings);
        options->loadStoredValues();
        scheduler = std::make_unique<Scheduler>(runner, *options, busy, reporter, [this] {
            BackupOptions run = options->runOptions();
            run.entries = entries;
            run.temporaryFolder = TestEnvironment::tempFolder();
            run.historyLogPath = logPath();
            return run;
        });
        scheduler->testSeam().clock = [this] { return now; };
        StepGuard guard(FailureLocation::StartUp, reporter);
        scheduler->restore(guard);
        scheduler->testSeam().displayTimer.stop();
        scheduler->setListedFiles(entries);
        // The list reaches the watch on the next turn of the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scheduler->watching() || watchedCount() > 0; }));
    }
    static QString logPath() { return FormHistoryLogPath(TestEnvironment::tempFolder()); }
    int watchedCount() { return scheduler->testSeam().changes.watchedCount(); }

    void saveByRename(const QString& path, const QByteArray& contents) {
        QSignalSpy heard(&scheduler->testSeam().changes, &ChangeWatcher::fileChanged);
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        ASSERT_TRUE(file.commit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains({path}); }));
    }
    // The clock moves on by ms and the watch looks whether a change is due.
    void changesAfter(qint64 ms) {
        now += ms;
        scheduler->testSeam().changes.checkDue();
    }
    void waitForRun() {
        if (runner.isRunning()) {
            QSignalSpy finished(&runner, &BackupRunner::finished);
            ASSERT_TRUE(finished.wait(20000));
        }
    }
    QString backupOf(const char* name) const {
        return folder.filePath(QString(name) + " Backup.txt");
    }

    QTemporaryDir folder;
    QStringList entries;
    qint64 now = 1000 * 3600 * kSecond;
    SettingsStore settings;
    BackupRunner runner;
    BusyState busy;
    RecordingReporter reporter;
    std::unique_ptr<StoredOptions> options;
    std::unique_ptr<Scheduler> scheduler;
};

const QList<QPair<QString, QString>> kDailyWithWatch = {
    {"OftenIndex", "15"}, {"StartStopState", "On"}, {"OnChange", "On"}, {"Include Date", "Off"}};
} // namespace

// A file saved by rename is backed up once it is quiet: alone in a per-file run, with every
// file in a zip run; the interval's count goes on as it was.
TEST_F(ChangeRunsTest, AChangedFileIsBackedUpOnceItIsQuietAndTheCountGoesOn) {
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zip" : "per file");
        QList<QPair<QString, QString>> stored = kDailyWithWatch;
        if (zip)
            stored += {{"Check1", "1"}, {"Path", folder.path() + "/"}};
        startWith(stored);
        EXPECT_EQ(watchedCount(), 2);
        now += kSecond;
        scheduler->tick();
        EXPECT_EQ(scheduler->status(),
                  "Next backup will occur in 23:59:59 - Watching 2 files for changes");
        EXPECT_TRUE(scheduler->scheduleLine().endsWith("\nWatching 2 files for changes"));

        QList<EntryResult> results;
        QObject::connect(&runner, &BackupRunner::entryFinished, scheduler.get(),
                         [&](const EntryResult& result) { results << result; });
        saveByRename(entries[0], zip ? "third" : "second");
        changesAfter(ChangeWatcher::kQuietMs - 1);
        EXPECT_FALSE(runner.isRunning());
        changesAfter(1);
        EXPECT_EQ(scheduler->runKind(), Scheduler::RunKind::Changes);
        EXPECT_EQ(scheduler->status(), "Backup is running in background...");
        waitForRun();
        QStringList backedUp;
        for (const EntryResult& result : results)
            backedUp << QFileInfo(result.source).fileName();
        EXPECT_EQ(backedUp,
                  zip ? QStringList({"report.txt", "notes.txt"}) : QStringList({"report.txt"}));
        if (!zip) {
            EXPECT_EQ(readFile(backupOf("report.txt")), "second");
            EXPECT_FALSE(QFile::exists(backupOf("notes.txt")));
        }
        // The count goes on from where it stood.
        scheduler->tick();
        EXPECT_EQ(scheduler->elapsedSeconds(), 1 + ChangeWatcher::kQuietMs / kSecond);
        runner.waitForFinished(10000);
        scheduler.reset();
    }
}

// A run at work delays the run of changed files until it ends; it never runs beside it.
TEST_F(ChangeRunsTest, ARunAtWorkDelaysTheRunOfChangedFiles) {
    startWith(kDailyWithWatch);
    saveByRename(entries[1], "second");
    QSignalSpy finished(scheduler.get(), &Scheduler::runFinished);
    scheduler->backupNow();
    ASSERT_EQ(scheduler->runKind(), Scheduler::RunKind::BackupNow);
    changesAfter(ChangeWatcher::kQuietMs);
    EXPECT_EQ(scheduler->runKind(), Scheduler::RunKind::BackupNow);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(scheduler->runKind(), Scheduler::RunKind::Changes);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(scheduler->runKind(), Scheduler::RunKind::None);
    EXPECT_EQ(readFile(backupOf("notes.txt")), "second");
}

// The option and auto backup must both be on; the watch follows either switch and the list.
TEST_F(ChangeRunsTest, WatchingFollowsTheOptionAutoBackupAndTheList) {
    startWith({{"OftenIndex", "15"}, {"StartStopState", "On"}});
    EXPECT_FALSE(scheduler->watching());
    EXPECT_EQ(watchedCount(), 0);
    now += kSecond;
    scheduler->tick();
    EXPECT_EQ(scheduler->status(), "Next backup will occur in 23:59:59");

    QSignalSpy schedule(scheduler.get(), &Scheduler::scheduleChanged);
    options->setWatchChanges(true);
    EXPECT_TRUE(scheduler->watching());
    EXPECT_EQ(watchedCount(), 2);
    EXPECT_FALSE(schedule.isEmpty());

    entries.removeLast();
    scheduler->setListedFiles(entries);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watchedCount() == 1; }));

    scheduler->toggleAutoBackup();
    EXPECT_FALSE(scheduler->watching());
    EXPECT_EQ(watchedCount(), 0);
    EXPECT_EQ(SettingsStore().read(Settings::OnChange), "On");
}

// Files whose changes cannot be watched are told of once, in the history log and on the
// result line, until what is watched changes; a folder that appears is watched from then on.
TEST_F(ChangeRunsTest, FilesThatCannotBeWatchedAreToldOfOnce) {
    const QString later = folder.filePath("later/plan.txt");
    entries << later;
    startWith(kDailyWithWatch);
    EXPECT_EQ(scheduler->watchNotice(), "Changes to 1 file are not watched: the folder does not "
                                        "exist yet (plan.txt); the interval backs it up.");
    const auto logLines = [] {
        return QString::fromUtf8(readFile(logPath())).split("\r\n", Qt::SkipEmptyParts);
    };
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].startsWith("Changes to 1 file are not watched since "));
    EXPECT_TRUE(logLines()[0].contains(later));

    // The same list again says nothing new.
    scheduler->setListedFiles(entries);
    QTest::qWait(0);
    EXPECT_EQ(logLines().size(), 1);

    ASSERT_TRUE(QDir().mkpath(folder.filePath("later")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watchedCount() == 3; }));
    EXPECT_EQ(scheduler->watchNotice(), "");
    EXPECT_EQ(logLines().size(), 1);
}
