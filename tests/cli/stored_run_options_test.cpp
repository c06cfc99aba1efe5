/*
 * Checks how StoredRunOptions turns the values in a SettingsStore into BackupOptions for a run. It
 * covers the defaults for an empty store, how each numbered setting picks a choice, how the Files
 * value splits into entries, and that an unusable value raises a Failure naming its setting. Every
 * case starts from reset settings through OptionsFrom.
 */
#include "cli/stored_run_options.h"
#include "core/failure.h"
#include "core/platform.h"
#include "core/settings_store.h"
#include "support/test_environment.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
using StoredValues = std::vector<std::pair<QString, QString>>;

// Resets the settings before writing, so each case sees only its own values and no leftovers from
// an earlier case.
BackupOptions OptionsFrom(const StoredValues& settings) {
    TestEnvironment::resetSettings();
    SettingsStore store;
    for (const auto& [key, value] : settings)
        store.write(key, value);
    return StoredRunOptions(store);
}

// The desktop folder with a trailing separator, which the cases expect as the destination folder
// when none is stored.
QString Desktop() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QDir::separator();
}
} // namespace

// Each case lists only the settings it stores; every other setting takes its default. For example,
// "WhereOption" 2 with "Check1" 1 still gives the fixed folder, because a zip run overrides the
// stored choice.
TEST(StoredRunOptionsTest, FollowsTheStoredSettingsAsTheWindowRestoresThem) {
    struct Case {
        const char* name;
        StoredValues settings;
        bool zipMode;
        DestinationChoice destination;
        bool stamp;
        StampForm stampForm;
        QString destinationFolder;
    };
    const std::vector<Case> cases = {
        {"an empty store: each file's folder, date and time, the desktop",
         {},
         false,
         DestinationChoice::FileFolder,
         true,
         StampForm::DateAndTime,
         Desktop()},
        {"the fixed folder as stored: the run adds its separator",
         {{"WhereOption", "1"}, {"Path", "/backups"}},
         false,
         DestinationChoice::FixedFolder,
         true,
         StampForm::DateAndTime,
         "/backups"},
        {"each file's folder leaves the stored text alone",
         {{"WhereOption", "2"}, {"Path", "/backups"}},
         false,
         DestinationChoice::FileFolder,
         true,
         StampForm::DateAndTime,
         "/backups"},
        {"a zip run always uses the fixed folder",
         {{"Check1", "1"}, {"WhereOption", "2"}, {"Path", "/zips/"}},
         true,
         DestinationChoice::FixedFolder,
         true,
         StampForm::DateAndTime,
         "/zips/"},
        {"another number selects no destination",
         {{"WhereOption", "3"}},
         false,
         DestinationChoice::None,
         true,
         StampForm::DateAndTime,
         Desktop()},
        {"any other number than 1 overwrites, a lower-case on is off",
         {{"Backup Option", "7"}, {"Include Date", "on"}},
         false,
         DestinationChoice::FileFolder,
         false,
         StampForm::DateOnly,
         Desktop()},
        {"an empty stored folder stays empty",
         {{"Path", ""}},
         false,
         DestinationChoice::FileFolder,
         true,
         StampForm::DateAndTime,
         ""},
    };
    for (const Case& c : cases) {
        // The case name is attached to any failing expectation, since the loop runs every case
        // under one test.
        SCOPED_TRACE(c.name);
        const BackupOptions options = OptionsFrom(c.settings);
        EXPECT_EQ(options.zipMode, c.zipMode);
        EXPECT_EQ(options.destination, c.destination);
        EXPECT_EQ(options.stamp, c.stamp);
        EXPECT_EQ(options.stampForm, c.stampForm);
        EXPECT_EQ(options.destinationFolder, c.destinationFolder);
    }
}

TEST(StoredRunOptionsTest, TheListIsTheStoredFilesInOrder) {
    // Empty pieces and a piece holding only a space are dropped, a space inside a path is kept,
    // and the stored order is kept.
    const BackupOptions options = OptionsFrom({{"Files", "/b/two.txt;;/a/one.txt; ;/c/x y.txt;"}});
    EXPECT_EQ(options.entries, QStringList({"/b/two.txt", "/a/one.txt", "/c/x y.txt"}));
}

// "yes" is not a number, so each of these keys must fail, and the description must contain the
// key's name.
TEST(StoredRunOptionsTest, AValueThatCannotBeUsedNamesItsSetting) {
    for (const char* key : {"WhereOption", "Backup Option", "Check1"}) {
        SCOPED_TRACE(key);
        try {
            OptionsFrom({{key, "yes"}});
            // Reached only when reading the bad value did not throw.
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.description().contains(QLatin1String(key))) << failure.what();
        }
    }
    // A stored folder one character longer than kPathLimit is rejected as well.
    EXPECT_THROW(OptionsFrom({{"Path", QString(kPathLimit + 1, u'a')}}), Failure);
}
