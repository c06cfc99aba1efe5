#include "app/main_window.h"
#include "backup/backup_runner.h"
#include "backup/work_folder.h"
#include "backup_list/backup_list_model.h"
#include "core/settings_store.h"
#include "history/ui/history_controller.h"
#include "scheduler/backup_folder_wait.h"
#include "scheduler/interval_table.h"
#include "scheduler/scheduler.h"
#include "scheduler/ui/status_frame.h"
#include "shell_ui/ui/tray_icon.h"
#include "support/loop_drive.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
constexpr qint64 kSecond = 1000;
constexpr qint64 kHour = 3600 * kSecond;

// The whole window, with the schedule's clock in the test's hand: ticks are driven by the
// test, and the clock only moves when the test moves it.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnvironment::resetSettings(); }
    void TearDown() override {
        if (window)
            window->testSeam().runner.waitForFinished(10000);
    }

    void startWith(const QList<QPair<QString, QString>>& stored = {}) {
        TestEnvironment::storeSettings(stored);
        window = std::make_unique<MainWindow>(&dialogs, &reporter);
        window->setQuitOnClose(false);
        window->testSeam().scheduler.testSeam().clock = [this] { return now; };
        window->start();
        window->testSeam().scheduler.testSeam().displayTimer.stop();
    }

    Scheduler& scheduler() { return window->testSeam().scheduler; }
    QString status() const { return window->findChild<StatusFrame*>("Frame1")->status(); }
    QTreeWidget* intervalList() const { return window->findChild<QTreeWidget*>("ListView2"); }
    QString stored(const QString& key) const { return SettingsStore().read(key, "<missing>"); }
    QString left(const char* time) const {
        return QStringLiteral("Next backup will occur in ") + time;
    }
    // The tick after the clock moved by ms.
    void tickAfter(qint64 ms) {
        now += ms;
        scheduler().tick();
    }
    void waitForRun() {
        BackupRunner& runner = window->testSeam().runner;
        if (runner.isRunning()) {
            QSignalSpy finished(&runner, &BackupRunner::finished);
            ASSERT_TRUE(finished.wait(20000));
        }
    }
    QAction* trayCommand(const QString& caption) {
        for (QAction* action : window->testSeam().tray.contextMenu()->actions()) {
            if (action->text() == caption)
                return action;
        }
        ADD_FAILURE() << "no tray command " << caption.toStdString();
        return nullptr;
    }

    qint64 now = 1000 * kHour; // a computer that has been up a while
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    std::unique_ptr<MainWindow> window;
};
} // namespace

// Whatever way the person moves the selection, the new row is the choice: it is stored and
// the count starts from its full length.
TEST_F(SchedulerTest, AnIntervalChosenByKeysOrByDraggingIsStoredAndRestartsTheCountdown) {
    startWith();
    QTreeWidget* list = intervalList();
    const auto expectChosen = [&](const char* how) {
        SCOPED_TRACE(how);
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        const int index = list->indexOfTopLevelItem(selected.first()) + 1;
        EXPECT_EQ(scheduler().intervalIndex(), index);
        EXPECT_EQ(stored("OftenIndex"), QString::number(index));
        tickAfter(kSecond);
        EXPECT_EQ(status(), left(qPrintable(FormatCountdown(IntervalSecondsAt(index) - 1))));
    };
    struct Key {
        Qt::Key key;
        int row; // 0: wherever a page takes it
    };
    for (const Key key : {Key{Qt::Key_Down, 7}, Key{Qt::Key_End, 15}, Key{Qt::Key_Home, 1},
                          Key{Qt::Key_PageDown, 0}, Key{Qt::Key_Up, 0}}) {
        tickAfter(3 * kSecond); // part of the way through the old interval
        const int before = scheduler().intervalIndex();
        QTest::keyClick(list, key.key);
        if (key.row != 0) {
            EXPECT_EQ(scheduler().intervalIndex(), key.row);
        }
        EXPECT_NE(scheduler().intervalIndex(), before);
        expectChosen(qPrintable(QKeySequence(key.key).toString()));
    }

    // Pressed on one row, released on another.
    QWidget* viewport = list->viewport();
    const QPoint from = list->visualItemRect(list->topLevelItem(1)).center();
    const QPoint to = list->visualItemRect(list->topLevelItem(4)).center();
    tickAfter(3 * kSecond);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent drag(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &drag);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    EXPECT_EQ(scheduler().intervalIndex(), 5);
    expectChosen("press and drag");
}

TEST_F(SchedulerTest, SwitchingOffSaysSoFromTheButtonAndFromTheTray) {
    startWith({{"OftenIndex", "1"}});
    auto* button = window->findChild<QPushButton*>("PushButton5");
    tickAfter(3 * kSecond);
    button->click();
    EXPECT_EQ(status(), "Auto Backup is Turned Off.");
    EXPECT_EQ(stored("StartStopState"), "Off");
    EXPECT_FALSE(scheduler().testSeam().displayTimer.isActive());

    // The tray's command is the button's, and its caption follows the state.
    trayCommand("Turn On Auto Backup")->trigger();
    EXPECT_EQ(button->text(), "Turn Off Auto Backup");
    EXPECT_EQ(stored("StartStopState"), "On");
    tickAfter(kSecond);
    EXPECT_EQ(status(), left("00:00:04"));
    trayCommand("Turn Off Auto Backup")->trigger();
    EXPECT_EQ(button->text(), "Turn On Auto Backup");
    EXPECT_EQ(status(), "Auto Backup is Turned Off.");
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// After five seconds the status line tells what is true then, not what it showed before some
// click.
TEST_F(SchedulerTest, OverlappingAndRefusedBackupNowEndOnTheTrueStatus) {
    startWith({{"StartStopState", "Off"}});
    auto* backupNow = window->findChild<QPushButton*>("PushButton6");
    backupNow->click();
    waitForRun();
    EXPECT_EQ(status(), "No files added to backup.");
    backupNow->click(); // while the first result is still on show
    waitForRun();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == "Auto Backup is Turned Off."; }, 20000))
        << status().toStdString();

    // A run that waits for another copy's work folder; the tray's Backup Now is refused
    // meanwhile.
    QTemporaryDir source;
    writeFile(source.filePath("a.txt"), "a");
    window.reset();
    TestEnvironment::resetSettings();
    startWith({{"StartStopState", "Off"},
               {"Check1", "1"},
               {"Path", source.path() + "/"},
               {"Files", source.filePath("a.txt") + ";"}});
    QLockFile otherCopy(WorkFolderLockPath(TestEnvironment::tempFolder()));
    ASSERT_TRUE(otherCopy.tryLock());
    window->findChild<QPushButton*>("PushButton6")->click();
    ASSERT_TRUE(window->testSeam().runner.isRunning());
    trayCommand("Backup Now")->trigger();
    EXPECT_EQ(status(), "A backup is already running.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() != "A backup is already running."; }, 20000));
    EXPECT_EQ(status(), "Backing up files..."); // the first run still works
    otherCopy.unlock();
    waitForRun();
    EXPECT_TRUE(status().startsWith("Auto Backup Complete at ")) << status().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == "Auto Backup is Turned Off."; }, 20000))
        << status().toStdString();
}

// The countdown takes the status line back, but the last result stays on the window, in the
// list's marks and on the tray icon until a run ends differently.
TEST_F(SchedulerTest, TheLastResultStaysOnTheWindowAndTheTrayAcrossTicks) {
    QTemporaryDir source;
    const QString missing = source.filePath("missing.txt");
    writeFile(source.filePath("present.txt"), "here");
    startWith({{"OftenIndex", "1"},
               {"Include Date", "Off"},
               {"Files", missing + ";" + source.filePath("present.txt") + ";"}});
    auto* result = window->findChild<QLabel*>("LastResult");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), "No backup has run yet.");
    EXPECT_TRUE(window->testSeam().tray.toolTip().startsWith("Tallowick\nNext backup at "))
        << window->testSeam().tray.toolTip().toStdString();
    const auto runOnTheFifthTick = [&] {
        for (int tick = 0; tick < 5; ++tick)
            tickAfter(kSecond);
        waitForRun();
    };
    auto* warningSign = window->findChild<QLabel*>("LastResultSign");
    ASSERT_TRUE(warningSign);

    struct Step {
        bool fileThere;
        const char* result; // the start of the result shown across the ticks
        QString listMark;   // of the entry that was missing
    };
    const Step steps[] = {
        {false, "Auto Backup finished with 1 problem(s) at ", "source file not found"},
        {false, "Auto Backup finished with 1 problem(s) at ", "source file not found"},
        {true, "Auto Backup Complete at ", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.result);
        if (step.fileThere)
            writeFile(missing, "back");
        runOnTheFifthTick();
        const QString shown = result->text();
        EXPECT_TRUE(shown.startsWith(step.result)) << shown.toStdString();
        for (const char* time : {"00:00:04", "00:00:03"}) {
            tickAfter(kSecond);
            EXPECT_EQ(status(), left(time));
            EXPECT_EQ(result->text(), shown);
            EXPECT_EQ(result->accessibleDescription(), shown);
        }
        const bool problems = !step.listMark.isEmpty();
        EXPECT_EQ(!warningSign->isHidden(), problems);
        EXPECT_EQ(window->testSeam().tray.showsProblems(), problems);
        EXPECT_TRUE(window->testSeam().tray.toolTip().endsWith("\nLast backup: " + shown))
            << window->testSeam().tray.toolTip().toStdString();
        EXPECT_EQ(window->testSeam().backupList.failureReason(0), step.listMark);
        EXPECT_EQ(window->testSeam().backupList.failureReason(1), "");
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// The backup folder is a drive's mount point, and the drive is taken out while the window
// runs: nothing lands in the bare folder, the window and the tray say what they wait for, and
// the look after the drive is back starts the run.
TEST_F(SchedulerTest, ARemovedDriveIsWaitedForAndBackedUpToWhenItIsBack) {
    QTemporaryDir root;
    const QString drive = root.filePath("drive");
    LoopDrive loop(drive, root.filePath("drive.img"));
    if (!loop.made())
        GTEST_SKIP() << LoopDrive::whyNot();
    const QString report = root.filePath("report.txt");
    writeFile(report, "numbers");
    startWith({{"OftenIndex", "1"},
               {"Include Date", "Off"},
               {"WhereOption", "1"},
               {"Path", drive + "/"},
               {"Files", report + ";"}});
    BackupFolderWait& wait = scheduler().testSeam().folderWait;
    const auto tip = [&] { return window->testSeam().tray.toolTip(); };
    tickAfter(5 * kSecond);
    waitForRun();
    const QString reached = status();
    ASSERT_TRUE(reached.startsWith("Auto Backup Complete at ")) << reached.toStdString();
    EXPECT_EQ(stored("MountedPath"), drive);

    loop.takeOut();
    const QString waiting = "Waiting for the backup folder " + drive + "/";
    tickAfter(5 * kSecond);
    waitForRun();
    EXPECT_EQ(status(), waiting);
    EXPECT_TRUE(tip().startsWith("Tallowick\n" + waiting + "\nLast backup: " + reached))
        << tip().toStdString();
    EXPECT_TRUE(window->testSeam().tray.showsProblems());
    EXPECT_TRUE(wait.testSeam().checkTimer.isActive());
    EXPECT_LE(wait.testSeam().checkTimer.interval(), 1000);
    // Neither ticks nor Backup Now nor the looks write anywhere while the drive is out.
    tickAfter(5 * kSecond);
    EXPECT_EQ(status(), waiting);
    EXPECT_FALSE(window->testSeam().runner.isRunning());
    window->findChild<QPushButton*>("PushButton6")->click();
    waitForRun();
    EXPECT_EQ(status(), waiting);
    wait.check();
    EXPECT_FALSE(window->testSeam().runner.isRunning());
    EXPECT_EQ(QDir(drive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());

    ASSERT_TRUE(loop.plugIn());
    writeFile(report, "numbers, later");
    wait.check();
    EXPECT_TRUE(window->testSeam().runner.isRunning());
    waitForRun();
    EXPECT_TRUE(status().startsWith("Auto Backup Complete at ")) << status().toStdString();
    EXPECT_EQ(readFile(drive + "/report.txt Backup.txt"), "numbers, later");
    EXPECT_FALSE(wait.testSeam().checkTimer.isActive());
    EXPECT_TRUE(tip().startsWith("Tallowick\nNext backup at ")) << tip().toStdString();
    tickAfter(kSecond);
    EXPECT_EQ(status(), left("00:00:04"));

    // Switched off while waiting, it waits no more.
    loop.takeOut();
    window->findChild<QPushButton*>("PushButton6")->click();
    waitForRun();
    ASSERT_TRUE(wait.isWaiting());
    window->findChild<QPushButton*>("PushButton5")->click();
    EXPECT_EQ(status(), "Auto Backup is Turned Off.");
    EXPECT_FALSE(wait.isWaiting());
    EXPECT_FALSE(wait.testSeam().checkTimer.isActive());
    EXPECT_TRUE(reporter.reports.isEmpty());
}
