/*
 * Drives the history viewer the way the controller's view button opens it. The cases are: no log
 * at all, only the older log, following the newest line, problems-only filtering, find and copy,
 * opening the log in an editor, and a log near its size limit. Each test gets a controller built
 * around three buttons, a backup list and scripted dialogs, pointed at a log in its own temporary
 * folder. The viewer's parts are reached through their object names.
 */
#include "backup_list/backup_list_model.h"
#include "core/busy_state.h"
#include "core/history_log.h"
#include "core/platform.h"
#include "core/settings_store.h"
#include "core/window_services.h"
#include "history/history_lines.h"
#include "history/ui/history_controller.h"
#include "history/ui/history_viewer.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

class HistoryViewerTest : public ::testing::Test {
protected:
    // The path is set before any test clicks the view button, so every viewer reads only this
    // test's temporary folder.
    void SetUp() override { controller.setHistoryLogPath(log); }
    void TearDown() override {
        // Tests that never open a viewer leave it null, so only a viewer the controller created is
        // deleted.
        if (controller.viewer())
            delete controller.viewer();
    }

    // Opens the viewer as the button does and waits until it shows the files.
    HistoryViewer& openViewer() {
        view.click();
        HistoryViewer* viewer = controller.viewer();
        EXPECT_NE(viewer, nullptr);
        // Both waits must pass before row counts and scroll positions reflect all the files held;
        // each wait only records a failure on timeout.
        EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer->lines().isReading(); }, 10000));
        return *viewer;
    }
    template <typename T> T* child(HistoryViewer& viewer, const char* name) {
        T* found = viewer.findChild<T*>(QLatin1String(name));
        // A missing child is reported with its object name and null is returned, so the test keeps
        // running.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Whether the row is in view, wholly.
    static bool RowShown(QListView* list, int row) {
        // A row cut off at the viewport's edge counts as not shown, since its whole visual rect
        // must fit.
        return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)));
    }

    QTemporaryDir dir{TestEnvironment::root() + "/viewer-XXXXXX"};
    const QString log = FormHistoryLogPath(dir.path());
    QPushButton view, copy, clear;
    BackupListModel list;
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    BusyState busy;
    SettingsStore settings;
    // Members are built in declaration order, so the buttons, list and services already exist when
    // the controller takes them.
    HistoryController controller{
        {&view, &copy, &clear}, list, {settings, dialogs, reporter, busy, ProgramFolder()}};
};

TEST_F(HistoryViewerTest, WithoutALogThereIsNothingToView) {
    view.click();
    // With no log file the click only shows a message and creates no viewer.
    EXPECT_EQ(controller.viewer(), nullptr);
    ASSERT_EQ(dialogs.ofKind("message").size(), 1);
    EXPECT_EQ(dialogs.ofKind("message")[0].text,
              "There isn't a history to view because actions have not been performed yet.");
    // The older log alone is a history too.
    AppendHistoryLine(FormOldHistoryLogPath(log), "a.txt was backup saved at noon");
    HistoryViewer& viewer = openViewer();
    EXPECT_EQ(viewer.lines().rowCount(), 1);
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// The newest line shows at the bottom, and stays in view as lines come while the end is shown;
// a person who scrolled up is left where they are.
TEST_F(HistoryViewerTest, TheEndIsShownAndFollowed) {
    QStringList written;
    // Two hundred lines are more than the list shows at once, so row 0 starts out of view while
    // row 199 is in view.
    for (int line = 0; line < 200; ++line)
        written << QStringLiteral("file%1.txt was backup saved at %1").arg(line);
    AppendHistoryLines(log, written);
    HistoryViewer& viewer = openViewer();
    auto* lines = child<QListView>(viewer, "HistoryLines");
    EXPECT_TRUE(RowShown(lines, 199));
    EXPECT_FALSE(RowShown(lines, 0));

    AppendHistoryLine(log, "new.txt was not backed up at 1: gone");
    // Row 200 arrives while the end is shown, so the list scrolls to keep it in view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.lines().rowCount() == 201; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RowShown(lines, 200); }, 5000));

    // Scrolled to the top, the next line is added without moving the view: row 0 stays shown and
    // row 201 does not.
    lines->verticalScrollBar()->setValue(0);
    AppendHistoryLine(log, "later.txt was backup saved at 2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.lines().rowCount() == 202; }, 10000));
    EXPECT_TRUE(RowShown(lines, 0));
    EXPECT_FALSE(RowShown(lines, 201));

    // A second click brings the same viewer forward.
    HistoryViewer* first = controller.viewer();
    view.click();
    EXPECT_EQ(controller.viewer(), first);
}

TEST_F(HistoryViewerTest, ProblemsOnlyFindAndCopy) {
    AppendHistoryLines(log, {"a.txt was backup saved at 1", "b.txt was not backed up at 2: gone",
                             "c.txt was backup saved at 3", "d.txt was not backed up at 4: gone",
                             "B2.txt was backup saved at 5"});
    HistoryViewer& viewer = openViewer();
    auto* lines = child<QListView>(viewer, "HistoryLines");
    auto* find = child<QLineEdit>(viewer, "FindText");
    auto* state = child<QLabel>(viewer, "HistoryState");
    EXPECT_EQ(state->text(), "5 lines");

    // Ctrl+F leads to the find field; Enter goes from match to match, round the end.
    lines->setFocus();
    QTest::keyClick(lines, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->hasFocus());
    QTest::keyClicks(find, "NOT");
    QList<int> found;
    // "NOT" matches rows 1 and 3 in any letter case; the third Enter passes the end and returns to
    // row 1.
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(find, Qt::Key_Return);
        found << lines->currentIndex().row();
    }
    EXPECT_EQ(found, (QList<int>{1, 3, 1}));
    find->setText("nowhere");
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(state->text(), "\"nowhere\" was not found.");

    // Copy takes the selected lines, or all that are shown.
    lines->clearSelection();
    // Rows are selected as 3 then 1, yet the copy holds them in row order, each line ending in a
    // newline.
    lines->selectionModel()->select(viewer.lines().index(3), QItemSelectionModel::Select);
    lines->selectionModel()->select(viewer.lines().index(1), QItemSelectionModel::Select);
    child<QPushButton>(viewer, "CopyLines")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "b.txt was not backed up at 2: gone\nd.txt was not backed up at 4: gone\n");

    child<QCheckBox>(viewer, "ProblemsOnly")->click();
    EXPECT_EQ(state->text(), "2 lines with problems");
    lines->clearSelection();
    lines->setFocus();
    // With nothing selected, Ctrl+C copies every shown row; problems-only leaves the same two
    // lines as before.
    QTest::keyClick(lines, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "b.txt was not backed up at 2: gone\nd.txt was not backed up at 4: gone\n");
    EXPECT_TRUE(reporter.reports.isEmpty());
}

TEST_F(HistoryViewerTest, OpenInTextEditorSaysWhereTheLogIsWhenNoEditorTakesIt) {
    AppendHistoryLine(log, "a.txt was backup saved at 1");
    HistoryViewer& viewer = openViewer();
    // The dialogs are cleared on each pass, so the open request is counted once per pass. A
    // message appears only when the open fails.
    for (const bool opens : {true, false}) {
        dialogs.shown.clear();
        dialogs.openSucceeds = opens;
        child<QPushButton>(viewer, "OpenInTextEditor")->click();
        ASSERT_EQ(dialogs.ofKind("open").size(), 1);
        EXPECT_EQ(dialogs.ofKind("open")[0].text, log);
        EXPECT_EQ(dialogs.ofKind("message").size(), opens ? 0 : 1);
    }
    // The only message left comes from the failing pass and shows the path with native separators.
    EXPECT_EQ(dialogs.ofKind("message")[0].text,
              "No application could open the history log. It is the file:\n\n" +
                  QDir::toNativeSeparators(log));
}

// A full log, at the size where it is moved aside, does not hold up the window: it is read on
// a thread of its own and its last lines are on screen soon after the click.
TEST_F(HistoryViewerTest, AFullLogShowsItsEndSoon) {
    QByteArray bytes;
    for (int line = 0; bytes.size() < kHistoryLogLimit - 200; ++line)
        bytes += QStringLiteral("folder/file%1.txt was %2 at Saturday, 12 December 2026 "
                                "10:11:12\r\n")
                     .arg(line)
                     .arg(line % 50 == 0 ? "not backed up" : "backup saved")
                     .toUtf8();
    writeFile(log, bytes);
    // Each line ends in CRLF, so counting '\n' gives the row count.
    const int lineCount = static_cast<int>(bytes.count('\n'));

    QElapsedTimer clock;
    clock.start();
    view.click();
    HistoryViewer* viewer = controller.viewer();
    ASSERT_NE(viewer, nullptr);
    auto* lines = child<QListView>(*viewer, "HistoryLines");
    // The click returns before the reading is done: the window answers meanwhile.
    const qint64 clickMs = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewer->lines().rowCount() == lineCount && RowShown(lines, lineCount - 1); },
        20000));
    // The timings are printed, not asserted.
    std::printf("[ figures  ] a %lld-byte log of %d lines: the click took %lld ms, its last "
                "line was on screen after %lld ms\n",
                static_cast<long long>(bytes.size()), lineCount, static_cast<long long>(clickMs),
                static_cast<long long>(clock.elapsed()));
    child<QCheckBox>(*viewer, "ProblemsOnly")->click();
    EXPECT_EQ(viewer->lines().rowCount(), (lineCount + 49) / 50);
}
