/*
 * Tests the main window's start-up, stored settings and commands, with scripted dialogs and a
 * recording reporter in place of real dialogs and failure reports. Each test begins from an empty
 * settings store and no autostart folder. It stores keys as an earlier run would have left them,
 * builds the window, calls start, then drives controls found by object name. Results are read back
 * from the controls, the settings store, the dialogs the script recorded, the reporter and the
 * file system. TearDown waits for any backup run, so no run outlives its test's window.
 */
#include "app/main_window.h"
#include "backup/backup_runner.h"
#include "backup_list/backup_list_model.h"
#include "core/settings_store.h"
#include "history/history_lines.h"
#include "history/ui/history_controller.h"
#include "scheduler/scheduler.h"
#include "scheduler/ui/status_frame.h"
#include "shell_ui/ui/chrome_controller.h"
#include "shell_ui/ui/tray_icon.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {
// A Qt value as qDebug() shows it, for failure messages.
template <typename T> std::string Shown(const T& value) {
    QString text;
    // The temporary QDebug writes into text by the end of this statement, and nospace drops the
    // spaces it would put between items.
    QDebug(&text).nospace() << value;
    return text.toStdString();
}

// Keys start-up must not write on a first start.
const QStringList kUnwrittenAtFirstStart = {"OftenIndex",      "StartStopState", "Check1",
                                            "Windows Startup", "Minimized",      "Files",
                                            "OnChange",        "KeepCopies",     "KeepDays"};

// Members are destroyed in reverse order, so the window goes before the dialogs and reporter it
// holds pointers to.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnvironment::resetSettings();
        // Without this, an autostart entry left by another test could show Check4 as registered at
        // start.
        QDir(TestEnvironment::configFolder() + "/autostart").removeRecursively();
    }
    void TearDown() override {
        if (window)
            window->testSeam().runner.waitForFinished(10000);
    }

    // Writes the given settings, as a previous run would have left them, then starts.
    void startWith(const QList<QPair<QString, QString>>& stored = {}) {
        // With no pairs this is a first start, from an empty store.
        TestEnvironment::storeSettings(stored);
        start();
    }
    void start() {
        window = std::make_unique<MainWindow>(&dialogs, &reporter);
        window->setQuitOnClose(false);
        window->start();
    }

    template <typename T> T* child(const char* name) const {
        T* widget = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString stored(const QString& key) const { return SettingsStore().read(key, "<missing>"); }
    QString status() const { return child<StatusFrame>("Frame1")->status(); }
    QString selectedInterval() const {
        const auto rows = child<QTreeWidget>("ListView2")->selectedItems();
        // Returns the text of the first selected interval row, or an empty string when none is
        // selected.
        return rows.isEmpty() ? QString() : rows.first()->text(0);
    }
    QList<int> reportedSteps() const {
        QList<int> steps;
        // Step numbers are collected in the order the reports came.
        for (const FailureReport& report : reporter.reports)
            steps << report.step;
        return steps;
    }
    void waitForRun() {
        BackupRunner& runner = window->testSeam().runner;
        // Waits only while a run is still going; a run that has already finished needs no wait.
        if (runner.isRunning()) {
            QSignalSpy finished(&runner, &BackupRunner::finished);
            ASSERT_TRUE(finished.wait(20000));
        }
    }

    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    std::unique_ptr<MainWindow> window;
};
} // namespace

TEST_F(MainWindowTest, FirstStartAppliesEveryDefault) {
    startWith();
    // The streamed message is evaluated only when the expectation fails, so first() is reached
    // only when there is a report.
    EXPECT_TRUE(reporter.reports.isEmpty()) << reporter.reports.first().message({}).toStdString();
    EXPECT_EQ(window->windowTitle(), "Tallowick");
    EXPECT_EQ(window->testSeam().backupList.count(), 0);
    // The default path is the desktop folder with a trailing slash, shown in Text5 and stored
    // under Path.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/";
    EXPECT_EQ(child<QLineEdit>("Text5")->text(), desktop);
    EXPECT_EQ(selectedInterval(), "Backup every 10 minutes");
    EXPECT_EQ(child<QPushButton>("PushButton5")->text(), "Turn Off Auto Backup");
    // Auto backup is on at a first start, so the countdown timer runs once a second.
    EXPECT_TRUE(window->testSeam().scheduler.testSeam().displayTimer.isActive());
    EXPECT_EQ(window->testSeam().scheduler.testSeam().displayTimer.interval(), 1000);
    EXPECT_EQ(status(), "Next backup will occur in 00:00:00");
    EXPECT_TRUE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("Option3")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("Check6")->isChecked());
    EXPECT_EQ(child<QCheckBox>("Check4")->text(), "Load this software on startup");
    for (const char* unticked : {"Check1", "Check4", "Check8"})
        EXPECT_FALSE(child<QCheckBox>(unticked)->isChecked()) << unticked;

    // A first start writes these defaults and a Snapshot; the keys in kUnwrittenAtFirstStart stay
    // absent.
    EXPECT_EQ(stored("Path"), desktop);
    EXPECT_EQ(stored("WhereOption"), "2");
    EXPECT_EQ(stored("Backup Option"), "1");
    EXPECT_EQ(stored("Include Date"), "On");
    EXPECT_NE(stored("Snapshot"), "<missing>");
    for (const QString& key : kUnwrittenAtFirstStart)
        EXPECT_EQ(stored(key), "<missing>") << key.toStdString();
    EXPECT_EQ(window->testSeam().history.historyLogPath(),
              TestEnvironment::tempFolder() + "/Tallowick.txt");
}

TEST_F(MainWindowTest, RestoresStoredStates) {
    // Check1 "1" ticks Check1, which chooses Option1, disables Option2 and rewrites WhereOption
    // from 2 to 1. OftenIndex 14 selects the "every 16 hours" row. Files "/a.txt; /b c.txt;;"
    // splits at each semicolon into "/a.txt" and " /b c.txt", keeping the leading space and
    // dropping the empty entry.
    startWith({{"StartStopState", "Off"},
               {"Check1", "1"},
               {"WhereOption", "2"},
               {"Include Date", "on"}, // compared exactly: stays unticked
               {"Backup Option", "7"},
               {"OftenIndex", "14"},
               {"Path", ""},
               {"Files", "/a.txt; /b c.txt;;"}});
    EXPECT_TRUE(reporter.reports.isEmpty());
    EXPECT_EQ(child<QPushButton>("PushButton5")->text(), "Turn On Auto Backup");
    EXPECT_EQ(status(), "Auto Backup is Turned Off.");
    EXPECT_FALSE(window->testSeam().scheduler.testSeam().displayTimer.isActive());
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option2")->isEnabled());
    EXPECT_EQ(stored("WhereOption"), "1");
    EXPECT_FALSE(child<QCheckBox>("Check6")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("Option3")->isEnabled()); // not restored ticked: no reaction
    EXPECT_TRUE(child<QRadioButton>("Option4")->isChecked());
    EXPECT_EQ(selectedInterval(), "Backup every 16 hours");
    EXPECT_EQ(child<QLineEdit>("Text5")->text(), ""); // an empty stored path stays empty
    EXPECT_EQ(window->testSeam().backupList.entries(), QStringList({"/a.txt", " /b c.txt"}));
}

TEST_F(MainWindowTest, CorruptStoredValuesAreReportedWithTheirStepsAndStartUpGoesOn) {
    startWith({{"OftenIndex", "99"},
               {"WhereOption", "abc"},
               {"Backup Option", "1.5"},
               {"Check1", "70000"},
               {"Minimized", "On"}});
    // Four of the values cannot be used. The four reports come in this order, all from the same
    // location, and start-up goes on past each one.
    EXPECT_EQ(reportedSteps(), QList<int>({184, 206, 216, 224}));
    for (const FailureReport& report : reporter.reports)
        EXPECT_EQ(report.location, "in Brennock2021/08/31.Form1.Form_Load ");
    // A value that did not convert selects no destination, and the other stamp form.
    EXPECT_FALSE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("Option4")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(selectedInterval(), "Backup every 10 minutes");
    EXPECT_TRUE(child<QCheckBox>("Check8")->isChecked()); // later steps still ran

    reporter.reports.clear();
    // The window is destroyed and the store emptied before a second start with other values.
    window.reset();
    TestEnvironment::resetSettings();
    startWith({{"OftenIndex", "abc"}, {"Minimized", "Off"}});
    // A non-numeric OftenIndex gives one report, and the interval falls back to the 10-minute
    // default.
    EXPECT_EQ(reportedSteps(), QList<int>({182}));
    EXPECT_EQ(selectedInterval(), "Backup every 10 minutes");
}

// The store rewrites such a file without the lines it cannot parse: a copy is kept first, and
// the person hears of it once.
TEST_F(MainWindowTest, AnUnparsableSettingsFileIsKeptAsideWithOneMessage) {
    // The "garbage" line before the group is what the store cannot parse; the group's keys after
    // it are still read.
    const QByteArray contents =
        "garbage\n[Tallowick]\nFiles=\"/a.txt;/b.txt;\"\nOftenIndex=14\nStartStopState=Off\n";
    TestEnvironment::writeSettingsFile(contents);
    const QString file = TestEnvironment::settingsFile();
    const QDir folder = QFileInfo(file).absoluteDir();
    // The guard removes the kept copies when the test ends, also after a failing ASSERT.
    const auto removeAside = qScopeGuard([&] {
        for (const QString& name : folder.entryList({"Tallowick.conf.unreadable-*"}))
            QFile::remove(folder.filePath(name));
    });
    start();
    EXPECT_TRUE(reporter.reports.isEmpty()) << reporter.reports.first().message({}).toStdString();
    const QStringList aside = folder.entryList({"Tallowick.conf.unreadable-*"});
    // Exactly one copy is set aside, and it holds the file's old contents byte for byte.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(folder.filePath(aside.first())), contents);
    // The single warning names both the settings file and the copy set aside.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, "warning");
    EXPECT_TRUE(dialogs.shown[0].text.contains(file));
    EXPECT_TRUE(dialogs.shown[0].text.contains(folder.filePath(aside.first())));
    // What could be read is in use and stored on.
    EXPECT_EQ(window->testSeam().backupList.entries(), QStringList({"/a.txt", "/b.txt"}));
    EXPECT_EQ(selectedInterval(), "Backup every 16 hours");
    window->testSeam().backupList.addBackupEntries({"/c.txt"});
    // Closing writes the list, with the new entry, into the rewritten file; the copy set aside is
    // left as it was.
    window->close();
    EXPECT_EQ(stored("Files"), "/a.txt;/b.txt;/c.txt;");
    EXPECT_EQ(readFile(folder.filePath(aside.first())), contents);
}

TEST_F(MainWindowTest, AnUnreadableSettingsFileIsLeftAsItIsWithOneMessage) {
    const QString file = TestEnvironment::settingsFile();
    QFile::remove(file);
    // A folder now sits where the settings file should be, so the store can neither read nor
    // replace it.
    ASSERT_TRUE(QDir().mkpath(file));
    const auto removeFolder = qScopeGuard([&] { QDir(file).removeRecursively(); });
    start();
    EXPECT_TRUE(reporter.reports.isEmpty()) << reporter.reports.first().message({}).toStdString();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, "warning");
    EXPECT_TRUE(dialogs.shown[0].text.contains(file));
    // Nothing could be read, so the default interval is shown.
    EXPECT_EQ(selectedInterval(), "Backup every 10 minutes");
    window->testSeam().backupList.addBackupEntries({"/c.txt"});
    window->close();
    // After a close with a changed list, the folder is still there and still empty: nothing was
    // written into it or over it.
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_TRUE(QDir(file).isEmpty());
}

// The list has no bound of its own: no stored entry is left behind at start-up or lost later.
TEST_F(MainWindowTest, ALongStoredListComesBackWholeAndIsStoredWhole) {
    QString files;
    // Forty thousand entries, each ending in a semicolon.
    for (int i = 0; i < 40000; ++i)
        files += QStringLiteral("/data/f%1.txt;").arg(i);
    startWith({{"Files", files}});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(reporter.reports.isEmpty());
    EXPECT_EQ(window->testSeam().backupList.count(), 40000);
    // Removing the first entry and adding one keeps 40000 entries, hence 40000 semicolons below.
    window->testSeam().backupList.removeEntry(0);
    window->testSeam().backupList.addBackupEntries({"/data/new.txt"});
    window->close();
    const QString after = stored("Files");
    EXPECT_EQ(after.count(u';'), 40000);
    // The stored text is the original from its second entry on, followed by the new entry.
    EXPECT_TRUE(after == files.mid(files.indexOf(';') + 1) + "/data/new.txt;");
}

TEST_F(MainWindowTest, OptionSwitchesReactToEveryChange) {
    startWith();
    auto* check1 = child<QCheckBox>("Check1");
    auto* option1 = child<QRadioButton>("Option1");
    auto* option2 = child<QRadioButton>("Option2");
    // Ticking Check1 chooses Option1, disables Option2 and stores both keys. Unticking re-enables
    // Option2 but leaves Option1 chosen.
    check1->click();
    EXPECT_TRUE(option1->isChecked());
    EXPECT_FALSE(option2->isEnabled());
    EXPECT_EQ(stored("WhereOption"), "1");
    EXPECT_EQ(stored("Check1"), "1");
    check1->click();
    EXPECT_TRUE(option2->isEnabled());
    EXPECT_TRUE(option1->isChecked());
    EXPECT_EQ(stored("Check1"), "0");

    // Unticking Check6 disables both stamp forms and stores Include Date Off. Backup Option keeps
    // 1 until Option4 is chosen, which stores 2 even while it is disabled.
    child<QCheckBox>("Check6")->click();
    EXPECT_FALSE(child<QRadioButton>("Option3")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>("Option4")->isEnabled());
    EXPECT_EQ(stored("Include Date"), "Off");
    EXPECT_EQ(stored("Backup Option"), "1");
    child<QRadioButton>("Option4")->setChecked(true);
    EXPECT_EQ(stored("Backup Option"), "2");
    child<QCheckBox>("Check8")->click();
    EXPECT_EQ(stored("Minimized"), "On");

    auto* text5 = child<QLineEdit>("Text5");
    // Path is stored on each edit: clearing stores an empty string, and typing "/b/" leaves "/b/".
    text5->clear();
    EXPECT_EQ(stored("Path"), "");
    QTest::keyClicks(text5, "/b/");
    EXPECT_EQ(stored("Path"), "/b/");
}

// The window's box and the tray's item are one option, stored either way; with auto backup on
// the watch follows the option and every change of the list at once.
TEST_F(MainWindowTest, WatchingChangesFollowsTheBoxTheTrayItemAndTheList) {
    QTemporaryDir folder;
    const QString report = folder.filePath("report.txt");
    const QString notes = folder.filePath("notes.txt");
    writeFile(report, "r");
    writeFile(notes, "n");
    // OnChange On with OftenIndex 15 starts the window watching, and both the box and the tray
    // item show it.
    startWith({{"OnChange", "On"}, {"OftenIndex", "15"}});
    auto* box = child<QCheckBox>("watchChangesSwitch");
    QAction* item = nullptr;
    // The tray item is found by its text.
    for (QAction* action : window->testSeam().tray.contextMenu()->actions()) {
        if (action->text() == "Also back up a file shortly after it changes")
            item = action;
    }
    ASSERT_NE(item, nullptr);
    Scheduler& scheduler = window->testSeam().scheduler;
    const auto watchedCount = [&] { return scheduler.testSeam().changes.watchedCount(); };
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(scheduler.watching());

    // The scripted file dialog returns both files to PushButton7, which adds them to the list. The
    // watch follows asynchronously, hence the waits.
    dialogs.fileAnswers.enqueue({report, notes});
    child<QPushButton>("PushButton7")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watchedCount() == 2; }));
    window->testSeam().backupList.removeEntry(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watchedCount() == 1; }));
    // A tick refreshes the status, which then names the one watched file.
    scheduler.tick();
    EXPECT_TRUE(status().endsWith(" - Watching 1 file for changes")) << status().toStdString();

    // Turning the option off from the tray unticks the box, stops watching and stores Off. The box
    // then turns it back on for the one listed file.
    item->trigger();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(scheduler.watching());
    EXPECT_EQ(watchedCount(), 0);
    EXPECT_EQ(stored("OnChange"), "Off");
    box->click();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(stored("OnChange"), "On");
    EXPECT_EQ(watchedCount(), 1);

    // A yes to PushButton9's question empties the list, and the watch with it.
    dialogs.yesNoAnswers.enqueue(true);
    child<QPushButton>("PushButton9")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watchedCount() == 0; }));
    EXPECT_TRUE(reporter.reports.isEmpty());
}

TEST_F(MainWindowTest, StartAtLogOnShowsWhatIsReallyRegistered) {
    startWith();
    auto* check4 = child<QCheckBox>("Check4");
    auto* check8 = child<QCheckBox>("Check8");
    const QString entry = TestEnvironment::configFolder() + "/autostart/tallowick.desktop";
    // Ticking Check4 writes the desktop entry under the autostart folder and stores Windows
    // Startup On.
    check4->click();
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_EQ(stored("Windows Startup"), "On");
    // Check8 is ticked and then Check4 unticked. The entry goes, and Check8 is unticked and
    // hidden, which stores Minimized Off.
    check8->click();
    check4->click();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(check8->isChecked());
    EXPECT_FALSE(check8->isVisibleTo(window.get()));
    EXPECT_EQ(stored("Windows Startup"), "Off");
    EXPECT_EQ(stored("Minimized"), "Off");

    // A plain file where the autostart folder must be: registering fails and says so.
    QDir(TestEnvironment::configFolder() + "/autostart").removeRecursively();
    writeFile(TestEnvironment::configFolder() + "/autostart", "in the way");
    // The click fails: Check4 stays unticked, Windows Startup stays Off, and exactly one warning
    // is shown.
    check4->click();
    EXPECT_FALSE(check4->isChecked());
    EXPECT_EQ(stored("Windows Startup"), "Off");
    EXPECT_EQ(dialogs.ofKind("warning").size(), 1);
    // The plain file is removed so it does not stay in the shared config folder.
    QFile::remove(TestEnvironment::configFolder() + "/autostart");
}

TEST_F(MainWindowTest, BackupNowWithAnEmptyListSaysSoAndFreesTheWindow) {
    startWith({{"StartStopState", "Off"}});
    auto* backupNow = child<QPushButton>("PushButton6");
    // With nothing listed the run ends at once. The status says so, and the button and the cursor
    // are given back.
    backupNow->click();
    waitForRun();
    EXPECT_EQ(status(), "No files added to backup.");
    EXPECT_TRUE(backupNow->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Without TEMP the program keeps its files in a private folder of the system's; one that
// another user could have planted is refused once, plainly, and nothing goes there.
TEST_F(MainWindowTest, AnUnsafePrivateTemporaryFolderIsRefusedAndLeftAlone) {
    QTemporaryDir systemTemp;
    QTemporaryDir planted;
    // A symbolic link with the program's per-user folder name is placed in the system temporary
    // folder, pointing at another folder.
    ASSERT_TRUE(QFile::link(planted.path(),
                            systemTemp.filePath(QStringLiteral("tallowick-%1").arg(::getuid()))));
    const QByteArray savedTemp = qgetenv("TEMP");
    const QByteArray savedTmpDir = qgetenv("TMPDIR");
    // TEMP is unset and TMPDIR points at systemTemp, so the program looks for its private folder
    // there. The guard restores both even after a failing ASSERT.
    qunsetenv("TEMP");
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    const auto restore = qScopeGuard([&] {
        qputenv("TEMP", savedTemp);
        qputenv("TMPDIR", savedTmpDir);
    });
    QTemporaryDir destination;
    const QString source = destination.filePath("report.txt");
    writeFile(source, "numbers");
    // Check1 is ticked and the source file's folder is the destination, so a backup has something
    // to do.
    startWith({{"StartStopState", "Off"},
               {"Check1", "1"},
               {"Path", destination.path() + "/"},
               {"Files", source + ";"}});
    const auto warnings = dialogs.ofKind("warning");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].text.contains("is not safe to use: it is a symbolic link"));
    // The status names what is off without a temporary folder, and no history log path is set.
    EXPECT_EQ(status(), "No temporary folder: zip backups and the history log are off.");
    EXPECT_TRUE(window->testSeam().history.historyLogPath().isEmpty());

    child<QPushButton>("PushButton6")->click();
    waitForRun();
    // The run makes no zip: the planted folder stays empty, and the destination holds only the
    // source file.
    EXPECT_EQ(status(), "Zip backup not made: no usable temporary folder.");
    EXPECT_TRUE(QDir(planted.path()).isEmpty());
    EXPECT_EQ(QDir(destination.path()).entryList(QDir::Files), QStringList{"report.txt"});
}

TEST_F(MainWindowTest, HistoryCommands) {
    startWith({{"Files", "/x.txt;"}});
    const QString log = window->testSeam().history.historyLogPath();
    // With no log file, PushButton3 shows a message instead of a viewer, and PushButton8 copies
    // nothing.
    QFile::remove(log);
    child<QPushButton>("PushButton3")->click();
    ASSERT_EQ(dialogs.ofKind("message").size(), 1);
    EXPECT_EQ(dialogs.ofKind("message")[0].text,
              "There isn't a history to view because actions have not been performed yet.");
    QGuiApplication::clipboard()->setText("before");
    child<QPushButton>("PushButton8")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before"); // no log: nothing copied

    // Two lines ending in CRLF. The viewer loads them asynchronously, hence the wait for two rows.
    writeFile(log, "a.txt was backup saved at now\r\nb.txt was backup saved at now\r\n");
    child<QPushButton>("PushButton3")->click();
    HistoryViewer* viewer = window->testSeam().history.viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->window(), viewer); // a window of its own, beside the main one
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->lines().rowCount() == 2; }, 10000));
    child<QPushButton>("PushButton8")->click();
    // PushButton8 copies the log text exactly, line endings included.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "a.txt was backup saved at now\r\nb.txt was backup saved at now\r\n");

    // A no leaves both the log and the list. A yes deletes the log and empties the backup list as
    // well.
    dialogs.yesNoAnswers.enqueue(false);
    child<QPushButton>("PushButton12")->click();
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_EQ(window->testSeam().backupList.count(), 1);
    dialogs.yesNoAnswers.enqueue(true);
    child<QPushButton>("PushButton12")->click();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(window->testSeam().backupList.count(), 0);
    EXPECT_EQ(dialogs.ofKind("question").last().text,
              "Are you sure you want to delete the history log and start over?");
    // The open viewer follows the deleted log down to no rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->lines().rowCount() == 0; }, 10000));
    EXPECT_TRUE(reporter.reports.isEmpty());
}

TEST_F(MainWindowTest, ClosingStoresTheListAndStopsTheCountdown) {
    startWith();
    window->testSeam().backupList.addBackupEntries({"/a.txt", "/b c/d.txt"});
    // A file in the temporary working folder, which closing should empty.
    writeFile(TestEnvironment::tempFolder() + "/temp_rodevazidu/a.txt", "x");
    window->close();
    // Closing stores the list with a semicolon after each entry, stops the countdown, and deletes
    // the folder's files while keeping the folder itself.
    EXPECT_EQ(stored("Files"), "/a.txt;/b c/d.txt;");
    EXPECT_FALSE(window->testSeam().scheduler.testSeam().displayTimer.isActive());
    EXPECT_FALSE(QFile::exists(TestEnvironment::tempFolder() + "/temp_rodevazidu/a.txt"));
    EXPECT_TRUE(QDir(TestEnvironment::tempFolder() + "/temp_rodevazidu").exists());
}

// A program that is killed later loses nothing: changes reach the store without a close.
TEST_F(MainWindowTest, ListChangesAreStoredWithinASecondWithoutAClose) {
    startWith({{"Files", "/kept.txt;"}});
    window->testSeam().backupList.addBackupEntries({"/a.txt"});
    window->testSeam().backupList.addBackupEntries({"/b.txt"});
    // The list becomes /kept.txt, /a.txt, /b.txt. Removing entry 0 leaves /a.txt and /b.txt, which
    // the store shows within the wait.
    window->testSeam().backupList.removeEntry(0);
    EXPECT_EQ(stored("Files"), "/kept.txt;"); // start-up stored nothing; the burst is not in yet
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored("Files") == "/a.txt;/b.txt;"; }, 5000));
}

TEST_F(MainWindowTest, ChromeCommands) {
    startWith();
    auto* text5 = child<QLineEdit>("Text5");
    const QString before = text5->text();
    // No folder answer is queued, so the dialog counts as cancelled and nothing shown or stored
    // changes.
    child<QPushButton>("PushButton1")->click(); // cancelled
    EXPECT_EQ(text5->text(), before);
    EXPECT_EQ(stored("LastFolderDot"), "<missing>");
    // Two answers are queued for the next two clicks.
    dialogs.folderAnswers << "/srv/backups"
                          << "/";
    child<QPushButton>("PushButton1")->click();
    // The chosen folder is shown and stored with a trailing slash, while LastFolderDot keeps it
    // without one.
    EXPECT_EQ(text5->text(), "/srv/backups/");
    EXPECT_EQ(stored("LastFolderDot"), "/srv/backups");
    EXPECT_EQ(stored("Path"), "/srv/backups/");
    child<QPushButton>("PushButton1")->click();
    // The next dialog opens at the folder chosen last.
    EXPECT_EQ(dialogs.ofKind("folder").last().extra, "/srv/backups");
    EXPECT_EQ(text5->text(), "/"); // a root keeps its single separator

    // Enter presses the focused button, as Space does.
    child<QPushButton>("PushButton11")->setFocus();
    QTest::keyClick(child<QPushButton>("PushButton11"), Qt::Key_Return);
    const QString help = dialogs.ofKind("message").last().text;
    // The help message names the version, the licence, the manual page and the documentation
    // folder.
    for (const char* part : {"Tallowick " TALLOWICK_VERSION, "GNU General Public License",
                             "man tallowick", "/usr/share/doc/tallowick/"})
        EXPECT_TRUE(help.contains(part)) << part;
    // A contact page is named only when the build gives one.
    EXPECT_FALSE(ChromeController::helpText("").contains("Questions?"));
    // An empty contact string leaves out the question line; a given one is appended at the very
    // end.
    EXPECT_TRUE(ChromeController::helpText("https://example.org/help")
                    .endsWith("\n\nQuestions? Please contact Team Quennel at "
                              "https://example.org/help"));
    EXPECT_EQ(dialogs.ofKind("message").last().caption, "Tallowick");
}

TEST_F(MainWindowTest, TheWindowFitsTheScreenAndGivesAndTakesSpace) {
    startWith();
    // The name docks and Wayland desktops match the window by is that of the shipped entry.
    EXPECT_TRUE(QFile::exists(QStringLiteral(DESKTOP_ENTRY_FOLDER "/") +
                              QGuiApplication::desktopFileName() + ".desktop"))
        << QGuiApplication::desktopFileName().toStdString();

    // The first size is wider than this test screen: the window is made to fit it.
    const QSize first = window->size();
    // The frame, not just the client area, must fit the screen's available geometry.
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()))
        << Shown(window->frameGeometry()) << " on " << Shown(window->screen()->availableGeometry());
    // It can be made smaller, down to what its texts need: on this narrow screen its parts
    // stand one above the other.
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    // smallest is the larger of the size hint and any set minimum, and both of its sides are below
    // the first size.
    EXPECT_LT(smallest.width(), first.width());
    EXPECT_LT(smallest.height(), first.height());

    auto* list = child<QTreeView>("ListView1");
    // The window system may apply a resize later, so the lambda waits up to five seconds for the
    // size. It then delivers posted events so the layouts settle.
    const auto resizeTo = [&](QSize size) {
        window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 5000))
            << Shown(window->size()) << " asked " << Shown(size);
        QCoreApplication::sendPostedEvents();
    };
    resizeTo(smallest);
    // What a person needs at once stays inside the window, and so does every control shown.
    for (const char* name :
         {"ListView1", "PushButton7", "PushButton4", "PushButton9", "PushButton10", "ListView2",
          "PushButton5", "PushButton6", "Frame1", "ProgressBar1"}) {
        // Each position is mapped to window coordinates, so widgets inside nested layouts are
        // checked against the whole window.
        const auto* widget = child<QWidget>(name);
        const QRect inWindow(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(widget->isVisible()) << name;
        EXPECT_TRUE(window->rect().contains(inWindow)) << name << " " << Shown(inWindow);
    }
    // Every visible button, whether named above or not, must also lie inside the window.
    for (const QAbstractButton* control : window->findChildren<QAbstractButton*>()) {
        if (!control->isVisible())
            continue;
        const QRect inWindow(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(window->rect().contains(inWindow))
            << control->objectName().toStdString() << " " << Shown(inWindow);
    }
    // Column 0's width at the smallest size, compared after widening and narrowing again.
    const int narrowColumn = list->columnWidth(0);

    // At 300 pixels wider, the first column takes all the extra room and fills the viewport.
    resizeTo(QSize(first.width() + 300, first.height()));
    EXPECT_GT(list->columnWidth(0), narrowColumn);
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width());
    resizeTo(smallest);
    // Back at the smallest size, the column returns to exactly its narrow width.
    EXPECT_EQ(list->columnWidth(0), narrowColumn);
}
