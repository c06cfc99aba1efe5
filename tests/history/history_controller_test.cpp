/*
 * Tests the clear button of HistoryController. The fixture points the controller at a history log
 * inside a temporary folder, fills the list with two entries, and clearAnswering queues a yes or
 * no answer on the scripted dialogs before clicking clear. Each test then checks which logs
 * remain, the list's count, the warnings shown and what was reported.
 */
#include "backup_list/backup_list_model.h"
#include "core/busy_state.h"
#include "core/history_log.h"
#include "core/platform.h"
#include "core/product_name.h"
#include "core/settings_store.h"
#include "core/window_services.h"
#include "history/ui/history_controller.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class HistoryControllerTest : public ::testing::Test {
protected:
    // SetUp stops here if the temporary folder could not be made; the log path is formed from that
    // folder, so each test gets its own log.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        controller.setHistoryLogPath(FormHistoryLogPath(m_dir.path()));
        list.addBackupEntries({"/a.txt", "/b.txt"});
    }
    QString log() const { return controller.historyLogPath(); }
    QString oldLog() const { return FormOldHistoryLogPath(log()); }
    // The answer is queued before the click because the click asks the question that takes it.
    void clearAnswering(bool yes) {
        dialogs.yesNoAnswers.enqueue(yes);
        clear.click();
    }

    QTemporaryDir m_dir{TestEnvironment::root() + "/controller-XXXXXX"};
    QPushButton view, copy, clear;
    BackupListModel list;
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    BusyState busy;
    SettingsStore settings;
    // Declared last, so the buttons, list and services it is given are built before it and outlive
    // it.
    HistoryController controller{
        {&view, &copy, &clear}, list, {settings, dialogs, reporter, busy, ProgramFolder()}};
};

// Starting over removes the log and the earlier log, then empties the list.
TEST_F(HistoryControllerTest, ClearRemovesBothLogsAndEmptiesTheList) {
    writeFile(log(), "new\r\n");
    writeFile(oldLog(), "old\r\n");
    // Answering no must leave the log and both list entries in place.
    clearAnswering(false);
    EXPECT_TRUE(QFile::exists(log()));
    EXPECT_EQ(list.count(), 2);
    clearAnswering(true);
    EXPECT_FALSE(QFile::exists(log()));
    EXPECT_FALSE(QFile::exists(oldLog()));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(dialogs.ofKind("warning").isEmpty());
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// A log that stays is said plainly, and the list stays with it.
TEST_F(HistoryControllerTest, ALogThatCannotBeRemovedKeepsTheList) {
    // A folder at a log's path stands for a log that cannot be removed; it is removed after each
    // pass so the other path is tried alone.
    for (const QString& folder : {log(), oldLog()}) {
        SCOPED_TRACE(folder.toStdString());
        QDir().mkpath(folder);
        // Emptied so that the warning count covers this pass only.
        dialogs.shown.clear();
        clearAnswering(true);
        const auto warnings = dialogs.ofKind("warning");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(
            warnings[0].text.startsWith("The history log could not be deleted: " + folder + ": "))
            << warnings[0].text.toStdString();
        EXPECT_TRUE(warnings[0].text.endsWith("The backup list was left as it is."));
        EXPECT_EQ(list.count(), 2);
        QDir(folder).removeRecursively();
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
}
