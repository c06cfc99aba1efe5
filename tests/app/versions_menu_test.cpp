/*
 * Drives the main window end to end in one test. It selects the list's one row, opens the list's
 * context menu by keyboard and checks its entries. It checks that Show Backup Folder asks the
 * dialogs to open the destination, then opens the versions window through the menu. The versions
 * window reports each finished listing by its listed signal and each restore by restored, and the
 * test waits on those before reading the table. ScriptedDialogs records what would be shown and
 * answers yes/no questions from a queue the test fills.
 */
#include "app/main_window.h"
#include "backup/backup_runner.h"
#include "backup/ui/versions_window.h"
#include "backup_list/ui/backup_list_view.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Matches the exact text, ampersand mnemonic included; a miss records a non-fatal gtest failure
// naming the entry and returns null instead of ending the test.
QAction* actionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

// The list's context menu, opened from the keyboard as a person without a mouse would.
QMenu* contextMenuOf(BackupListView& list) {
    list.setFocus();
    // Shift+F10 is the keyboard's context-menu key; the opened menu is then the application's
    // active popup, and qobject_cast gives null when no popup is open or it is not a QMenu.
    QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}
} // namespace

// From the list's context menu to the versions window, and a restore over the original whose
// earlier content the window then lists as a version.
TEST(VersionsMenuTest, FromTheListToARestoreThatCanBeUndone) {
    TestEnvironment::resetSettings();
    QTemporaryDir root(TestEnvironment::root() + "/versions-menu-XXXXXX");
    const QString file = root.filePath("work/report.doc");
    const QString dest = root.filePath("dest");
    writeFile(file, "today's work");
    // The name carries the stamp of 3 Nov 2026 09:01:07 AM, and the modification time set below
    // matches it, so the table later lists this file as its one row.
    const QString old = dest + "/report.doc Date Nov 3 2026 Time 09 01 07 AM.doc";
    writeFile(old, "the old text");
    {
        // The scope closes the file before the settings are stored and the window starts.
        QFile stamped(old);
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stamped.setFileTime(QDateTime(QDate(2026, 11, 3), QTime(9, 1, 7)),
                                        QFileDevice::FileModificationTime));
    }
    // Files is a semicolon-terminated list holding the one file; Path is the destination that the
    // open request is later expected to carry.
    TestEnvironment::storeSettings({{"Files", file + ";"},
                                    {"Path", dest},
                                    {"WhereOption", "1"},
                                    {"Include Date", "On"},
                                    {"BackupOption", "1"}});
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    MainWindow window(&dialogs, &reporter);
    window.setQuitOnClose(false);
    window.start();
    auto* list = window.findChild<BackupListView*>("ListView1");
    ASSERT_TRUE(list);
    // Selects the first row, report.doc's entry, so the menu's actions act on it.
    list->setCurrentIndex(list->model()->index(0, 0));

    QMenu* menu = contextMenuOf(*list);
    ASSERT_TRUE(menu);
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries.append(action->text());
    // The empty string is the separator, whose action has no text.
    EXPECT_EQ(entries,
              (QStringList{"&Versions...", "Show &Backup Folder", "", "&Remove From List"}));
    actionNamed(*menu, "Show &Backup Folder")->trigger();
    // Triggering an action does not close the popup, so it is closed by hand before the next one
    // is opened.
    menu->close();
    ASSERT_EQ(dialogs.ofKind("open").size(), 1);
    EXPECT_EQ(dialogs.ofKind("open").at(0).text, dest);

    menu = contextMenuOf(*list);
    ASSERT_TRUE(menu);
    actionNamed(*menu, "&Versions...")->trigger();
    menu->close();
    auto* versions = window.findChild<VersionsWindow*>();
    ASSERT_TRUE(versions);
    EXPECT_TRUE(versions->isVisible());
    // Made once and kept: each later wait on it waits for one more listing.
    QSignalSpy listed(versions, &VersionsWindow::listed);
    ASSERT_TRUE(listed.wait(60000));
    auto* table = versions->findChild<QTableView*>("versionsTable");
    ASSERT_EQ(table->model()->rowCount(), 1);

    // Queued before the click, since the restore's yes/no question takes its answer from this
    // queue.
    dialogs.yesNoAnswers.enqueue(true);
    QSignalSpy restored(versions, &VersionsWindow::restored);
    QTest::mouseClick(versions->findChild<QPushButton*>("restoreOverOriginal"), Qt::LeftButton);
    ASSERT_TRUE(restored.wait(60000));
    // A restore also lists again, so the table then shows the old copy and the file's former
    // content under outcome.kept.
    ASSERT_TRUE(listed.wait(60000));
    // The restored signal carries a RestoreOutcome first; an empty problem means success, and kept
    // is where the file's content before the restore was saved.
    const auto outcome = restored.at(0).at(0).value<RestoreOutcome>();
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(readFile(file), "the old text");
    ASSERT_EQ(table->model()->rowCount(), 2);
    // Row 0 is the newest version and column 3 its path, here the copy just kept.
    EXPECT_EQ(table->model()->index(0, 3).data().toString(), outcome.kept);
    EXPECT_EQ(readFile(outcome.kept), "today's work");

    // A run started in the main window lists what it backs up in the open window.
    writeFile(file, "later work");
    // PushButton6 starts a backup run in the main window; the open versions window lists again,
    // and its new top row's file holds the new content.
    QTest::mouseClick(window.findChild<QPushButton*>("PushButton6"), Qt::LeftButton);
    ASSERT_TRUE(listed.wait(60000));
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(readFile(table->model()->index(0, 3).data().toString()), "later work");

    // Ctrl+Shift+V brings the same window back, not a second one.
    versions->hide();
    // Sent to the list; the shortcut shows the hidden window again instead of making a second
    // child.
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(versions->isVisible());
    EXPECT_EQ(window.findChildren<VersionsWindow*>().size(), 1);
    // Waits up to ten seconds for the run the button started, so it does not go on while the
    // window is destroyed.
    window.testSeam().runner.waitForFinished(10000);
}
