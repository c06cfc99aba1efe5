/*
 * Checks that stored settings are read alike by the options object, by the command line's run and
 * by the main window, and that option changes are written back at once. Each case pairs raw stored
 * key/value strings with the options they give and the keys that cannot be used. The first test
 * loads every case three ways and compares the results. The second calls each setter in turn,
 * reads the stored text back and counts the change signals. The third spoils the settings file
 * after loading and checks that a setter that cannot store still takes effect and throws.
 */
#include "app/main_window.h"
#include "backup/backup_runner.h"
#include "cli/stored_run_options.h"
#include "core/failure.h"
#include "core/platform.h"
#include "core/settings_store.h"
#include "options/stored_options.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {
using StoredValues = QList<QPair<QString, QString>>;

// The default backup folder an empty store gives: the writable desktop location with a trailing
// separator.
QString Desktop() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QDir::separator();
}

// The "<missing>" fallback lets a check tell an absent key apart from one stored as empty.
QString StoredText(const QString& key) {
    return SettingsStore().read(key, "<missing>");
}

// The options a set of stored values gives, and the keys whose values cannot be used.
struct Expected {
    // Every default here is what an empty store gives, as the first case, with no stored values,
    // shows.
    DestinationChoice destination = DestinationChoice::FileFolder;
    StampForm stampForm = StampForm::DateAndTime;
    bool zipMode = false;
    bool stamp = true;
    QString backupFolder = Desktop();
    // Counts from 1: the window's selected interval row index plus one must equal it, so 6 is the
    // sixth row.
    int intervalIndex = 6;
    // nullopt stands for a switch stored as neither on nor off; the window shows "Turn On Auto
    // Backup" for it just as for false.
    std::optional<bool> autoBackup = true;
    bool startAtLogOn = false;
    bool startInTray = false;
    bool watchChanges = false;
    // A count of 0 leaves that limit off: the window checks a limit's switch only when its count
    // is above 0.
    CopyLimits limits;
    // Keys whose requireUsable throws. The window also makes one report for each key listed.
    QStringList problems;
};

struct Case {
    const char* name;
    StoredValues stored;
    Expected expected;
};

std::vector<Case> Cases() {
    // Starts from the defaults and applies one change, so each case lists only what differs from
    // an empty store.
    const auto with = [](auto change) {
        Expected expected;
        change(expected);
        return expected;
    };
    return {
        {"an empty store: every default", {}, {}},
        {"the fixed folder as stored",
         {{"WhereOption", "1"}, {"Path", "/backups"}},
         with([](Expected& e) {
             e.destination = DestinationChoice::FixedFolder;
             e.backupFolder = "/backups";
         })},
        {"any number but 0 is a zip, which goes to the backup folder",
         {{"Check1", "2"}, {"WhereOption", "2"}},
         with([](Expected& e) {
             // A zip forces the backup folder even though WhereOption stores 2.
             e.zipMode = true;
             e.destination = DestinationChoice::FixedFolder;
         })},
        {"a negative number is a zip too", {{"Check1", "-1"}}, with([](Expected& e) {
             e.zipMode = true;
             e.destination = DestinationChoice::FixedFolder;
         })},
        {"a zip switch that is no number is off", {{"Check1", "abc"}}, with([](Expected& e) {
             // The default for a zip switch that cannot be read is off, and its key is reported.
             e.problems = {"Check1"};
         })},
        {"another number chooses no destination", {{"WhereOption", "3"}}, with([](Expected& e) {
             e.destination = DestinationChoice::None;
         })},
        {"any stamp form but 1 overwrites; only \"On\" is on",
         {{"Backup Option", "7"}, {"Include Date", "on"}},
         with([](Expected& e) {
             // Stamp form 7 gives DateOnly without a problem; the lowercase "on" turns the stamp
             // off, also without a problem.
             e.stampForm = StampForm::DateOnly;
             e.stamp = false;
         })},
        {"choices that are no numbers",
         {{"WhereOption", "abc"}, {"Backup Option", "1.5"}},
         with([](Expected& e) {
             // Unreadable choices fall to None and DateOnly, and both keys are reported unusable.
             e.destination = DestinationChoice::None;
             e.stampForm = StampForm::DateOnly;
             e.problems = {"WhereOption", "Backup Option"};
         })},
        {"the window's own options",
         {{"OftenIndex", "14"},
          {"StartStopState", "Off"},
          {"Windows Startup", "On"},
          {"Minimized", "On"},
          {"OnChange", "On"}},
         with([](Expected& e) {
             e.intervalIndex = 14;
             e.autoBackup = false;
             e.startAtLogOn = true;
             e.startInTray = true;
             e.watchChanges = true;
         })},
        {"an interval that is no number, a switch that is neither on nor off",
         {{"OftenIndex", "abc"},
          {"StartStopState", "O\x1bn"},
          {"Minimized", "\aOn"},
          {"OnChange", "on"}},
         with([](Expected& e) {
             // A control character makes StartStopState unknown, yet no problem is reported.
             // "\aOn" and the lowercase "on" both read as off. Only the unreadable interval, which
             // keeps its default of 6, is a problem.
             e.autoBackup = std::nullopt;
             e.problems = {"OftenIndex"};
         })},
        {"the limits on copies as stored",
         {{"KeepCopies", "9999"}, {"KeepDays", "30"}},
         with([](Expected& e) {
             e.limits = {9999, 30};
         })},
        {"limits that are no number, negative or huge delete nothing",
         {{"KeepCopies", "five"}, {"KeepDays", "-1"}},
         with([](Expected& e) {
             // Both limits fall back to 0, off, and both keys are problems.
             e.problems = {"KeepCopies", "KeepDays"};
         })},
        {"limits past the most the window offers",
         {{"KeepCopies", "10000"}, {"KeepDays", "99999"}},
         with([](Expected& e) {
             // 9999 copies is accepted above, so 10000 is past the largest count allowed.
             e.problems = {"KeepCopies", "KeepDays"};
         })},
        {"an empty folder stays empty", {{"Path", ""}}, with([](Expected& e) {
             e.backupFolder = "";
         })},
        {"a folder longer than any path",
         {{"Path", QString(kPathLimit + 1, u'a')}},
         with([](Expected& e) {
             // A path one character past kPathLimit is dropped to empty and reported.
             e.backupFolder = "";
             e.problems = {"Path"};
         })},
    };
}

// Across these eleven settings, requireUsable throws Failure exactly for the keys listed, and
// passes for every other key.
void ExpectProblems(const StoredOptions& options, const QStringList& problems) {
    for (const Setting& setting :
         {Settings::Path, Settings::OftenIndex, Settings::StartStopState, Settings::WhereOption,
          Settings::BackupOption, Settings::ZipMode, Settings::IncludeDate, Settings::StartAtLogOn,
          Settings::StartInTray, Settings::KeepCopies, Settings::KeepDays}) {
        if (problems.contains(setting.key)) {
            EXPECT_THROW(options.requireUsable(setting), Failure) << setting.key.toStdString();
        } else {
            EXPECT_NO_THROW(options.requireUsable(setting)) << setting.key.toStdString();
        }
    }
}
} // namespace

// One table of stored values, read by the options, by the command line's run and by the
// window's controls: the three can never tell a value differently.
TEST(StoredOptionsTest, TheOptionsTheCommandLineAndTheWindowReadEveryValueAlike) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Expected& e = c.expected;
        // The store is reset before the case's raw values are written, so each case starts from
        // defaults.
        TestEnvironment::resetSettings();
        TestEnvironment::storeSettings(c.stored);

        SettingsStore store;
        StoredOptions options(store);
        options.loadStoredValues();
        EXPECT_EQ(options.destination(), e.destination);
        EXPECT_EQ(options.stampForm(), e.stampForm);
        EXPECT_EQ(options.zipMode(), e.zipMode);
        EXPECT_EQ(options.stamp(), e.stamp);
        EXPECT_EQ(options.backupFolder(), e.backupFolder);
        EXPECT_EQ(options.intervalIndex(), e.intervalIndex);
        EXPECT_EQ(options.autoBackup(), e.autoBackup);
        EXPECT_EQ(options.startAtLogOn(), e.startAtLogOn);
        EXPECT_EQ(options.startInTray(), e.startInTray);
        EXPECT_EQ(options.watchChanges(), e.watchChanges);
        EXPECT_EQ(options.copyLimits(), e.limits);
        ExpectProblems(options, e.problems);

        const BackupOptions run = options.runOptions();
        EXPECT_EQ(run.limits, e.limits);
        // The run needs no interval, and it reads an unusable limit as none, so only other keys
        // count as run problems. Check1 "abc" makes one; KeepCopies "five" gives a notice instead.
        const bool runProblem = !options.runProblems().isEmpty();
        // The run does not use the interval; a limit it cannot read is none.
        const QStringList limitProblems =
            e.problems.filter(QRegularExpression("^(KeepCopies|KeepDays)$"));
        EXPECT_EQ(runProblem,
                  std::any_of(e.problems.cbegin(), e.problems.cend(), [&](const QString& key) {
                      return key != "OftenIndex" && !limitProblems.contains(key);
                  }));
        try {
            QStringList notices;
            // The command line either returns options with notices, one per unusable limit in
            // table order and quoting its key, or throws Failure.
            const BackupOptions fromCommandLine = StoredRunOptions(store, &notices);
            EXPECT_FALSE(runProblem);
            ASSERT_EQ(notices.size(), limitProblems.size());
            for (qsizetype i = 0; i < notices.size(); ++i)
                EXPECT_TRUE(notices.at(i).contains('"' + limitProblems.at(i) + '"'))
                    << notices.at(i).toStdString();
            EXPECT_EQ(fromCommandLine.limits, run.limits);
            EXPECT_EQ(fromCommandLine.destination, run.destination);
            EXPECT_EQ(fromCommandLine.stampForm, run.stampForm);
            EXPECT_EQ(fromCommandLine.zipMode, run.zipMode);
            EXPECT_EQ(fromCommandLine.stamp, run.stamp);
            EXPECT_EQ(fromCommandLine.destinationFolder, run.destinationFolder);
        } catch (const Failure& failure) {
            // A throw is expected only when the options listed a run problem. Its description
            // names the first such key, unless that key is Path.
            ASSERT_TRUE(runProblem) << failure.what();
            const QString key = options.runProblems().first().setting.key;
            EXPECT_TRUE(key == "Path" || failure.description().contains(key)) << failure.what();
        }

        // The window starts from a freshly reset store holding the same raw values, so it reads
        // them for itself.
        TestEnvironment::resetSettings();
        TestEnvironment::storeSettings(c.stored);
        ScriptedDialogs dialogs;
        RecordingReporter reporter;
        MainWindow window(&dialogs, &reporter);
        window.setQuitOnClose(false);
        window.start();
        const auto checked = [&](const char* name) {
            const auto* button = window.findChild<QAbstractButton*>(name);
            // A missing button counts as unchecked, so a lost control fails wherever the case
            // expects it checked.
            return button != nullptr && button->isChecked();
        };
        EXPECT_EQ(checked("Option1"), e.destination == DestinationChoice::FixedFolder);
        EXPECT_EQ(checked("Option2"), e.destination == DestinationChoice::FileFolder);
        EXPECT_EQ(checked("Option3"), e.stampForm == StampForm::DateAndTime);
        EXPECT_EQ(checked("Option4"), e.stampForm == StampForm::DateOnly);
        EXPECT_EQ(checked("Check1"), e.zipMode);
        EXPECT_EQ(checked("Check6"), e.stamp);
        EXPECT_EQ(checked("Check4"), e.startAtLogOn);
        EXPECT_EQ(checked("Check8"), e.startInTray);
        EXPECT_EQ(checked("keepCopiesSwitch"), e.limits.copies > 0);
        EXPECT_EQ(checked("keepDaysSwitch"), e.limits.days > 0);
        if (e.limits.copies > 0) {
            EXPECT_EQ(window.findChild<QSpinBox*>("keepCopiesCount")->value(), e.limits.copies);
        }
        if (e.limits.days > 0) {
            EXPECT_EQ(window.findChild<QSpinBox*>("keepDaysCount")->value(), e.limits.days);
        }
        // With an unusable Path the field's text is not compared.
        if (!e.problems.contains("Path")) {
            EXPECT_EQ(window.findChild<QLineEdit*>("Text5")->text(), e.backupFolder);
        }
        const auto rows = window.findChild<QTreeWidget*>("ListView2")->selectedItems();
        ASSERT_EQ(rows.size(), 1);
        // Adding 1 to the row index gives the 1-based interval index stored in the options.
        EXPECT_EQ(rows.first()->treeWidget()->indexOfTopLevelItem(rows.first()) + 1,
                  e.intervalIndex);
        EXPECT_EQ(window.findChild<QPushButton*>("PushButton5")->text(),
                  e.autoBackup == true ? "Turn Off Auto Backup" : "Turn On Auto Backup");
        // Each unusable limit key must appear quoted in exactly one report.
        EXPECT_EQ(reporter.reports.size(), e.problems.size());
        for (const QString& key : limitProblems)
            EXPECT_EQ(std::count_if(reporter.reports.cbegin(), reporter.reports.cend(),
                                    [&](const FailureReport& report) {
                                        return report.description.contains('"' + key + '"');
                                    }),
                      1)
                << key.toStdString();
        // Waits up to ten seconds for the window's backup runner before the window is destroyed at
        // the end of the iteration.
        window.testSeam().runner.waitForFinished(10000);
    }
}

// A change is stored at once, also when it repeats the value in use (a click on the chosen
// interval stores it again), and it is told only when it changed the value.
TEST(StoredOptionsTest, EachChangeIsStoredAtOnceAndToldWhenItChangedTheValue) {
    TestEnvironment::resetSettings();
    SettingsStore store;
    StoredOptions options(store);
    options.loadStoredValues();
    QSignalSpy destination(&options, &StoredOptions::destinationChanged);
    QSignalSpy interval(&options, &StoredOptions::intervalIndexChanged);
    QSignalSpy limits(&options, &StoredOptions::copyLimitsChanged);

    struct Step {
        const char* name;
        std::function<void()> change;
        const char* key;
        const char* stored;
    };
    // Each step's key is read back right after it runs, so a change that is held but not stored
    // would fail there.
    const std::vector<Step> steps = {
        {"each file's folder again", [&] { options.setDestination(DestinationChoice::FileFolder); },
         "WhereOption", "2"},
        {"a zip chooses the backup folder", [&] { options.setZipMode(true); }, "WhereOption", "1"},
        {"the zip switch", [&] { options.setZipMode(false); }, "Check1", "0"},
        {"the date only", [&] { options.setStampForm(StampForm::DateOnly); }, "Backup Option", "2"},
        {"no stamp", [&] { options.setStamp(false); }, "Include Date", "Off"},
        {"the interval", [&] { options.setIntervalIndex(3); }, "OftenIndex", "3"},
        {"the same interval", [&] { options.setIntervalIndex(3); }, "OftenIndex", "3"},
        {"auto backup", [&] { options.setAutoBackup(false); }, "StartStopState", "Off"},
        {"start at log-on", [&] { options.setStartAtLogOn(true); }, "Windows Startup", "On"},
        {"start in the tray", [&] { options.setStartInTray(true); }, "Minimized", "On"},
        {"watching changes", [&] { options.setWatchChanges(true); }, "OnChange", "On"},
        {"the folder", [&] { options.setBackupFolder("/b/"); }, "Path", "/b/"},
        {"the limits on copies",
         [&] {
             // Changes both limits from off, so one signal; the second call stores the same pair
             // again with no signal, and {5, 0} gives the second signal.
             options.setCopyLimits({5, 30});
         },
         "KeepDays", "30"},
        {"the same limits",
         [&] {
             options.setCopyLimits({5, 30});
         },
         "KeepCopies", "5"},
        {"no age limit",
         [&] {
             options.setCopyLimits({5, 0});
         },
         "KeepDays", "0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(StoredText(step.key), step.stored);
    }
    EXPECT_EQ(destination.size(), 1); // only the zip moved it
    // The interval is stored twice but signalled once, because the second call repeats the value.
    EXPECT_EQ(interval.size(), 1);
    EXPECT_EQ(limits.size(), 2);
    EXPECT_EQ(options.destination(), DestinationChoice::FixedFolder);
    // Turning the zip off stores Check1 as 0 but leaves the destination at the backup folder that
    // turning it on chose.
    EXPECT_FALSE(options.zipMode());
}

TEST(StoredOptionsTest, AChangeThatCannotBeStoredIsInUseAndThrows) {
    // The unreadable zip switch is stored before loading, so loading marks it unusable.
    TestEnvironment::storeSettings({{"Check1", "abc"}});
    SettingsStore store;
    StoredOptions options(store);
    options.loadStoredValues();
    EXPECT_THROW(options.requireUsable(Settings::ZipMode), Failure);
    // The file is spoilt after start-up: the store leaves it as it is and refuses to write.
    writeFile(TestEnvironment::settingsFile(), "garbage\n[Tallowick]\nCheck1=abc\n");
    QSignalSpy zipMode(&options, &StoredOptions::zipModeChanged);
    EXPECT_THROW(options.setZipMode(true), Failure);
    // The new value is in use and signalled once, although the store refused to write it.
    EXPECT_TRUE(options.zipMode());
    EXPECT_EQ(options.destination(), DestinationChoice::FixedFolder);
    EXPECT_EQ(zipMode.size(), 1);
    // What the person set replaces what could not be used.
    EXPECT_NO_THROW(options.requireUsable(Settings::ZipMode));
    // Resetting keeps the spoilt file from reaching the tests that run after this one.
    TestEnvironment::resetSettings();
}
