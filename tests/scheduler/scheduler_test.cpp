#include "scheduler/scheduler.h"

#include "backup/backup_runner.h"
#include "backup/work_folder.h"
#include "core/busy_state.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "core/settings_store.h"
#include "core/step_guard.h"
#include "options/stored_options.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
constexpr qint64 kSecond = 1000;
constexpr qint64 kHour = 3600 * kSecond;

// The schedule without a window: real stored options and a real runner, the clock in the
// test's hand; ticks come only when the test calls them.
class SchedulerModelTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnvironment::resetSettings(); }
    void TearDown() override { runner.waitForFinished(10000); }

    void startWith(const QList<QPair<QString, QString>>& stored = {}) {
        scheduler.reset();
        options.reset();
        settings.reset();
        TestEnvironment::resetSettings();
        TestEnvironment::storeSettings(stored);
        settings = std::make_unique<SettingsStore>();
        options = std::make_unique<StoredOptions>(*settings);
        options->loadStoredValues();
        scheduler = std::make_unique<Scheduler>(runner, *options, busy, reporter, [this] {
            BackupOptions run = options->runOptions();
            run.entries = entries;
            run.temporaryFolder = TestEnvironment::tempFolder();
            run.historyLogPath = FormHistoryLogPath(TestEnvironment::tempFolder());
            return run;
        });
        scheduler->testSeam().clock = [this] { return now; };
        StepGuard guard(FailureLocation::StartUp, reporter);
        scheduler->restore(guard);
        scheduler->testSeam().displayTimer.stop();
    }

    QString stored(const QString& key) const { return SettingsStore().read(key, "<missing>"); }
    static QString left(const char* time) {
        return QStringLiteral("Next backup will occur in ") + time;
    }
    // The tick after the clock moved by ms.
    void tickAfter(qint64 ms) {
        now += ms;
        scheduler->tick();
    }
    void waitForRun() {
        if (runner.isRunning()) {
            QSignalSpy finished(&runner, &BackupRunner::finished);
            ASSERT_TRUE(finished.wait(20000));
        }
    }
    QList<int> reportedSteps() const {
        QList<int> steps;
        for (const FailureReport& report : reporter.reports)
            steps << report.step;
        return steps;
    }

    qint64 now = 1000 * kHour; // a computer that has been up a while
    QStringList entries;
    BackupRunner runner;
    BusyState busy;
    RecordingReporter reporter;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<StoredOptions> options;
    std::unique_ptr<Scheduler> scheduler;
};
} // namespace

// Start-up takes the stored interval and switch as they are, stores neither, and keeps the
// usual interval when the stored one names no row.
TEST_F(SchedulerModelTest, StartUpFollowsTheStoredScheduleAndStoresNothing) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> stored;
        int intervalIndex;
        bool autoBackupOn;
        QString status;
        QList<int> reportedSteps;
    };
    const Case cases[] = {
        {"nothing stored", {}, 6, true, {}, {}},
        {"the 16-hour row, switched off",
         {{"OftenIndex", "14"}, {"StartStopState", "Off"}},
         14,
         false,
         "Auto Backup is Turned Off.",
         {}},
        {"a row that does not exist", {{"OftenIndex", "99"}}, 6, true, {}, {184}},
        {"no row at all", {{"OftenIndex", "0"}}, 6, true, {}, {184}},
        {"no number", {{"OftenIndex", "abc"}}, 6, true, {}, {182}},
        // The switch stays as designed: off, without a word on the status line.
        {"a switch neither on nor off", {{"StartStopState", "on"}}, 6, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.reports.clear();
        startWith(c.stored);
        EXPECT_EQ(scheduler->intervalIndex(), c.intervalIndex);
        EXPECT_EQ(scheduler->autoBackupOn(), c.autoBackupOn);
        EXPECT_EQ(scheduler->status(), c.status);
        EXPECT_EQ(reportedSteps(), c.reportedSteps);
        for (const char* key : {"OftenIndex", "StartStopState"}) {
            QString before = "<missing>";
            for (const auto& [storedKey, value] : c.stored) {
                if (storedKey == key)
                    before = value;
            }
            EXPECT_EQ(stored(key), before) << key;
        }
    }
}

TEST_F(SchedulerModelTest, CountdownRunsABackupOnTheFifthTickOfTheFiveSecondRow) {
    QTemporaryDir source;
    writeFile(source.filePath("report.txt"), "numbers");
    entries = {source.filePath("report.txt")};
    startWith({{"OftenIndex", "1"}, {"Include Date", "Off"}});
    QSignalSpy progress(scheduler.get(), &Scheduler::progressChanged);
    for (const char* time : {"00:00:04", "00:00:03", "00:00:02", "00:00:01"}) {
        tickAfter(kSecond);
        EXPECT_EQ(scheduler->status(), left(time));
        EXPECT_FALSE(runner.isRunning());
    }
    EXPECT_EQ(progress.last(), QList<QVariant>({4, 5}));
    tickAfter(kSecond);
    EXPECT_EQ(scheduler->runKind(), Scheduler::RunKind::Scheduled);
    waitForRun();
    EXPECT_EQ(scheduler->runKind(), Scheduler::RunKind::None);
    EXPECT_TRUE(scheduler->status().startsWith("Auto Backup Complete at "))
        << scheduler->status().toStdString();
    ASSERT_TRUE(scheduler->lastRun());
    EXPECT_EQ(scheduler->lastRun()->verdict, RunVerdict::Ok);
    EXPECT_EQ(readFile(source.filePath("report.txt Backup.txt")), "numbers");
    tickAfter(kSecond);
    EXPECT_EQ(scheduler->status(), left("00:00:04"));
}

// Time that really passed counts, once: late ticks, a frozen program and a suspended computer
// bring the run that fell due at the next tick, and the count starts again after it.
TEST_F(SchedulerModelTest, TheScheduleFollowsTheTimeThatReallyPassed) {
    struct Step {
        qint64 clockMovesMs;
        const char* shown; // after the tick; nullptr: the tick starts a run
        int selectRow = 0; // a row selected as start-up does, before the tick
    };
    struct Case {
        const char* name;
        const char* oftenIndex;
        QList<Step> steps;
    };
    const Case cases[] = {
        {"late ticks",
         "1",
         {{kSecond, "00:00:04"}, {2300, "00:00:02"}, {2700, nullptr}, {kSecond, "00:00:04"}}},
        {"frozen for 20 s on the 15-second row",
         "2",
         {{kSecond, "00:00:14"}, {20 * kSecond, nullptr}, {kSecond, "00:00:14"}}},
        {"8 hours suspended with the 24-hour row",
         "15",
         {{kSecond, "23:59:59"},
          {20 * kHour, "03:59:59"},
          {8 * kHour, nullptr},
          {kSecond, "23:59:59"},
          {kSecond, "23:59:58"}}},
        // The wall clock is stepped an hour back, then forward, between these ticks: the
        // schedule's clock does not see it.
        {"wall clock stepped back and forward",
         "6",
         {{kSecond, "00:09:59"}, {kSecond, "00:09:58"}, {kSecond, "00:09:57"}}},
        {"interval shortened below the time counted",
         "6",
         {{18 * kSecond, "00:09:42"}, {kSecond, nullptr, 1}, {kSecond, "00:00:04"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({{"OftenIndex", c.oftenIndex}});
        QSignalSpy started(&runner, &BackupRunner::started);
        int runs = 0;
        for (const Step& step : c.steps) {
            if (step.selectRow != 0)
                scheduler->selectInterval(step.selectRow);
            tickAfter(step.clockMovesMs);
            if (step.shown == nullptr) {
                ++runs;
                waitForRun();
                EXPECT_EQ(scheduler->status(), "No files added to backup.");
            } else {
                EXPECT_EQ(scheduler->status(), left(step.shown));
            }
            EXPECT_EQ(started.size(), runs);
        }
        EXPECT_TRUE(reporter.reports.isEmpty());
    }
}

// A person's choices are stored and change the count at once; a row chosen again is stored
// again, and restarts the count.
TEST_F(SchedulerModelTest, ChoicesAreStoredAndRestartTheCount) {
    startWith();
    QSignalSpy schedule(scheduler.get(), &Scheduler::scheduleChanged);
    tickAfter(3 * kSecond);
    scheduler->chooseInterval(2);
    EXPECT_EQ(stored("OftenIndex"), "2");
    EXPECT_TRUE(schedule.last().at(0).toString().startsWith("Next backup at "));
    tickAfter(kSecond);
    EXPECT_EQ(scheduler->status(), left("00:00:14"));
    tickAfter(3 * kSecond);
    scheduler->chooseInterval(2);
    tickAfter(kSecond);
    EXPECT_EQ(scheduler->status(), left("00:00:14"));
    EXPECT_THROW(scheduler->chooseInterval(16), Failure);
    EXPECT_EQ(stored("OftenIndex"), "2");

    scheduler->toggleAutoBackup();
    EXPECT_FALSE(scheduler->autoBackupOn());
    EXPECT_FALSE(scheduler->testSeam().displayTimer.isActive());
    EXPECT_EQ(scheduler->status(), "Auto Backup is Turned Off.");
    EXPECT_EQ(schedule.last().at(0).toString(), "Auto backup is off");
    EXPECT_EQ(stored("StartStopState"), "Off");
    now += 20 * kSecond; // off: the count starts afresh when it is on again
    scheduler->toggleAutoBackup();
    EXPECT_TRUE(scheduler->testSeam().displayTimer.isActive());
    EXPECT_EQ(stored("StartStopState"), "On");
    tickAfter(kSecond);
    EXPECT_EQ(scheduler->status(), left("00:00:14"));
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// One run at a time: Backup Now keeps the window busy until its run ends, and a run that falls
// due meanwhile is skipped visibly and counted again.
TEST_F(SchedulerModelTest, ARunThatFallsDueWhileBackupNowWorksIsSkippedVisibly) {
    QTemporaryDir source;
    writeFile(source.filePath("a.txt"), "a");
    entries = {source.filePath("a.txt")};
    startWith({{"OftenIndex", "1"}, {"Check1", "1"}, {"Path", source.path() + "/"}});
    // Another copy's zip run holds the work folder: this run waits for it.
    QLockFile otherCopy(WorkFolderLockPath(TestEnvironment::tempFolder()));
    ASSERT_TRUE(otherCopy.tryLock());
    QSignalSpy running(scheduler.get(), &Scheduler::runningChanged);
    scheduler->backupNow();
    EXPECT_TRUE(busy.isBusy());
    EXPECT_EQ(scheduler->runKind(), Scheduler::RunKind::BackupNow);
    EXPECT_EQ(scheduler->status(), "Backing up files...");
    tickAfter(5 * kSecond);
    EXPECT_EQ(scheduler->status(), "Scheduled backup skipped: A backup is already running.");
    scheduler->backupNow();
    EXPECT_EQ(scheduler->status(), "A backup is already running.");
    otherCopy.unlock();
    waitForRun();
    EXPECT_FALSE(busy.isBusy());
    EXPECT_EQ(running.size(), 2);
    EXPECT_TRUE(scheduler->status().startsWith("Auto Backup Complete at "))
        << scheduler->status().toStdString();
    // The skipped run's count started again when it was skipped.
    tickAfter(kSecond);
    EXPECT_EQ(scheduler->status(), left("00:00:04"));
    EXPECT_TRUE(reporter.reports.isEmpty());
}
