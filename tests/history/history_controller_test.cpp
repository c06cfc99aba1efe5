#include "backup_list/backup_list_model.h"
#include "core/history_log.h"
#include "core/product_name.h"
#include "history/history_controller.h"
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
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        controller.setHistoryLogPath(FormHistoryLogPath(m_dir.path()));
        list.addBackupEntries({"/a.txt", "/b.txt"});
    }
    QString log() const { return controller.historyLogPath(); }
    QString oldLog() const { return FormOldHistoryLogPath(log()); }
    void clearAnswering(bool yes) {
        dialogs.yesNoAnswers.enqueue(yes);
        clear.click();
    }

    QTemporaryDir m_dir{TestEnvironment::root() + "/controller-XXXXXX"};
    QPushButton view, copy, clear;
    BackupListModel list;
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    HistoryController controller{&view, &copy, &clear, list, dialogs, reporter};
};

// Starting over removes the log and the earlier log, then empties the list.
TEST_F(HistoryControllerTest, ClearRemovesBothLogsAndEmptiesTheList) {
    writeFile(log(), "new\r\n");
    writeFile(oldLog(), "old\r\n");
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
    for (const QString& folder : {log(), oldLog()}) {
        SCOPED_TRACE(folder.toStdString());
        QDir().mkpath(folder);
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

// Viewing opens the log in the desktop's viewer; without a log or without a viewer the person
// is told plainly, and no failure is reported.
TEST_F(HistoryControllerTest, ViewOpensTheLogOrSaysWhyItCannot) {
    struct Case {
        const char* what;
        bool logExists;
        bool viewerAnswers;
        QString kind; // of the one thing shown besides the attempt to open
        QString text;
    };
    const QString nativeLog = QDir::toNativeSeparators(log());
    const Case cases[] = {
        {"opened", true, true, {}, {}},
        {"no log yet", false, true, "message",
         "There isn't a history to view because actions have not been performed yet."},
        {"no viewer", true, false, "warning",
         "No application could open the history log. It is the file:\n\n" + nativeLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log());
        if (c.logExists)
            writeFile(log(), "a.txt was backup saved at noon\r\n");
        dialogs.shown.clear();
        dialogs.openSucceeds = c.viewerAnswers;
        view.click();
        EXPECT_EQ(dialogs.ofKind("open").size(), c.logExists ? 1 : 0);
        const auto told = dialogs.ofKind(c.kind.isEmpty() ? "warning" : c.kind);
        if (c.kind.isEmpty()) {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_TRUE(dialogs.ofKind("message").isEmpty());
            continue;
        }
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].text, c.text);
        EXPECT_EQ(told[0].caption, ApplicationTitle());
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
}
