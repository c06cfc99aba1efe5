/*
 * Tests the versions window for one source file. Each test sets up a stamped, date-and-time backup
 * of report.doc and places one older stamped copy with a known modification time in the
 * destination. It then opens the window on a runner and scripted dialogs and waits for the first
 * listing. Helpers press a named button and wait for the restore and the listing that follows it,
 * and read table cells and the status label by object name. Answers to questions are queued on the
 * scripted dialogs before the click that asks them.
 */
#include "backup/backup_runner.h"
#include "backup/ui/versions_window.h"
#include "backup/versions_session.h"
#include "backup_test_support.h"
#include "support/scripted_dialogs.h"

#include <QAccessible>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The time set on the planted copy; the confirmation question in the first test shows it as
// 11/3/26 9:01:07 AM, so the two change together.
const QDateTime kOld(QDate(2026, 11, 3), QTime(9, 1, 7));

// A failing ASSERT here returns only from this helper, so SetUp goes on with the failure recorded.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}
} // namespace

class VersionsWindowTest : public BackupTest {
protected:
    void SetUp() override {
        m_options = options();
        m_file = source("report.doc", "today's work");
        m_options.entries = {m_file};
        m_options.stamp = true;
        m_options.stampForm = StampForm::DateAndTime;
        // The name follows the date-and-time stamp form for kOld, and the first test expects this
        // copy as the only listed version.
        const QString old = path("dest/report.doc Date Nov 3 2026 Time 09 01 07 AM.doc");
        writeFile(old, "the old text");
        setModified(old, kOld);
        // The options are read through a function each time, so a test that changes m_options
        // later is seen by the window.
        m_window.emplace(
            m_file, [this] { return m_options; }, m_runner, m_dialogs);
        m_window->show();
        // Every test begins only after the window has emitted listed for its first listing, or
        // fails after 60 seconds.
        waitForListing();
    }

    void waitForListing() {
        QSignalSpy listed(&*m_window, &VersionsWindow::listed);
        ASSERT_TRUE(listed.wait(60000));
    }

    // Both spies exist before the click, so neither signal can be missed. With no restored signal
    // within 60 seconds, a default outcome comes back. Otherwise a fresh listing must follow, and
    // the outcome is the first argument of the first restored emission.
    RestoreOutcome click(const char* button) {
        QSignalSpy restored(&*m_window, &VersionsWindow::restored);
        QSignalSpy listed(&*m_window, &VersionsWindow::listed);
        QPushButton* pushed = m_window->findChild<QPushButton*>(button);
        EXPECT_TRUE(pushed && pushed->isEnabled()) << button;
        QTest::mouseClick(pushed, Qt::LeftButton);
        if (!restored.wait(60000))
            return {};
        EXPECT_TRUE(listed.wait(60000));
        return restored.at(0).at(0).value<RestoreOutcome>();
    }

    QTableView& table() { return *m_window->findChild<QTableView*>("versionsTable"); }
    QString cell(int row, int column) {
        return table().model()->index(row, column).data().toString();
    }
    QString status() { return m_window->findChild<QLabel*>("versionsStatus")->text(); }

    BackupOptions m_options;
    QString m_file;
    BackupRunner m_runner;
    ScriptedDialogs m_dialogs;
    // Held in an optional so it is built in SetUp after the options and files exist. As the last
    // member it is destroyed before the runner and dialogs it was given.
    std::optional<VersionsWindow> m_window;
};

// Restore Over Original asks first, naming both files and their times; the content the file had
// is then listed as a version of its own, and restoring that one undoes the restore.
TEST_F(VersionsWindowTest, RestoreOverOriginalAndUndo) {
    ASSERT_EQ(table().model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 3), path("dest/report.doc Date Nov 3 2026 Time 09 01 07 AM.doc"));

    // The queued No declines the question, so the file is checked at once without waiting for a
    // restore.
    m_dialogs.yesNoAnswers.enqueue(false);
    QTest::mouseClick(m_window->findChild<QPushButton*>("restoreOverOriginal"), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.ofKind("question").size(), 1);
    const QString question = m_dialogs.ofKind("question").at(0).text;
    EXPECT_TRUE(question.contains(m_file)) << question.toStdString();
    EXPECT_TRUE(question.contains("Nov 3 2026 Time 09 01 07 AM.doc (modified 11/3/26 9:01:07 AM)"))
        << question.toStdString();
    EXPECT_EQ(readFile(m_file), "today's work"); // No

    m_dialogs.yesNoAnswers.enqueue(true);
    const RestoreOutcome outcome = click("restoreOverOriginal");
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(readFile(m_file), "the old text");
    ASSERT_EQ(table().model()->rowCount(), 2);
    // Row 0 is the newest version: the content the file had before the restore, kept under the
    // path the outcome reports.
    EXPECT_EQ(cell(0, 3), outcome.kept);
    EXPECT_EQ(readFile(outcome.kept), "today's work");
    EXPECT_TRUE(status().contains("Its previous content was kept as")) << status().toStdString();

    // Undone: the kept content goes back, and nothing more needs keeping.
    table().selectRow(0);
    // Restoring the kept version puts today's work back. Nothing new is kept, since that content
    // is already listed, so the table still has two rows.
    m_dialogs.yesNoAnswers.enqueue(true);
    const RestoreOutcome undone = click("restoreOverOriginal");
    EXPECT_EQ(undone.problem, "");
    EXPECT_EQ(undone.kept, "");
    EXPECT_EQ(readFile(m_file), "today's work");
    EXPECT_EQ(table().model()->rowCount(), 2);
}

// Restore as Copy is the default; its line offers the copy in its folder. Enter in the table
// opens a read-only copy with the desktop's application instead.
TEST_F(VersionsWindowTest, RestoreAsCopyAndOpen) {
    EXPECT_TRUE(m_window->findChild<QPushButton*>("restoreAsCopy")->isDefault());
    const RestoreOutcome outcome = click("restoreAsCopy");
    EXPECT_EQ(outcome.written, path("src/report (restored 2026-11-03 09-01-07).doc"));
    EXPECT_EQ(readFile(outcome.written), "the old text");
    QLabel* line = m_window->findChild<QLabel*>("versionsStatus");
    // The status line's link is followed by emitting its signal with the link text show.
    emit line->linkActivated("show");
    ASSERT_EQ(m_dialogs.ofKind("folder shown").size(), 1);
    EXPECT_EQ(m_dialogs.ofKind("folder shown").at(0).text, outcome.written);

    table().setFocus();
    // The session is found as a child of the window by its type alone.
    QSignalSpy opened(m_window->findChild<VersionsSession*>(), &VersionsSession::openedReadOnly);
    QTest::keyClick(&table(), Qt::Key_Return);
    ASSERT_TRUE(opened.wait(60000));
    const QList<ScriptedDialogs::Shown> opens = m_dialogs.ofKind("open");
    ASSERT_EQ(opens.size(), 1);
    const QString copy = opens.at(0).text;
    EXPECT_TRUE(copy.startsWith(path("temp/opened/"))) << copy.toStdString();
    EXPECT_EQ(readFile(copy), "the old text");
    // The opened copy has no owner write permission.
    EXPECT_FALSE(QFile::permissions(copy) & QFile::WriteOwner);
    // Enter opened; it did not restore a second copy.
    EXPECT_EQ(namesIn("src").size(), 2);
}

// While a run writes, nothing can be restored and the window says why; the version the run
// adds is listed when it ends.
TEST_F(VersionsWindowTest, ARunHoldsRestoresBackAndAddsItsVersion) {
    QSignalSpy listed(&*m_window, &VersionsWindow::listed);
    QSignalSpy finished(&m_runner, &BackupRunner::finished);
    // The window sees the run start through the shared runner, and the buttons are checked as soon
    // as start returns.
    ASSERT_TRUE(m_runner.start(m_options));
    EXPECT_FALSE(m_window->findChild<QPushButton*>("restoreAsCopy")->isEnabled());
    EXPECT_FALSE(m_window->findChild<QPushButton*>("restoreOverOriginal")->isEnabled());
    EXPECT_TRUE(status().contains("restoring waits")) << status().toStdString();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(listed.wait(60000));
    EXPECT_EQ(table().model()->rowCount(), 2);
    // The run's own version, stamped with its clock's time, becomes the newest row.
    EXPECT_EQ(cell(0, 3), path("dest/report.doc Date Dec 7 2026 Time 01 05 09 PM.doc"));
    EXPECT_TRUE(m_window->findChild<QPushButton*>("restoreAsCopy")->isEnabled());
}

// A screen reader names the table after the file and each button after what it does; Tab
// leaves the table instead of walking its cells.
TEST_F(VersionsWindowTest, NamedForScreenReadersAndLeftWithTab) {
    const auto name = [](QWidget* widget) {
        // Each name is read through the widget's accessibility interface, as a screen reader
        // would.
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    EXPECT_EQ(name(&table()), "Versions of report.doc");
    const QList<QPair<const char*, QString>> buttons = {
        {"openVersion", "Open"},
        {"showVersionInFolder", "Show in Folder"},
        {"restoreAsCopy", "Restore as Copy"},
        {"restoreOverOriginal", "Restore Over Original..."},
        {"closeVersions", "Close"}};
    for (const auto& [object, expected] : buttons)
        EXPECT_EQ(name(m_window->findChild<QPushButton*>(object)), expected) << object;

    table().setFocus();
    ASSERT_EQ(m_window->focusWidget(), &table());
    // One Tab press must move focus off the table rather than to another of its cells.
    QTest::keyClick(&table(), Qt::Key_Tab);
    EXPECT_NE(m_window->focusWidget(), &table());
}
