/*
 * Drives a BackupListController wired to a real shown view, four buttons, a model, settings,
 * scripted dialogs, a recording reporter and a busy state, and checks what each user action does
 * to the list. Each test queues dialog answers before it clicks, because the scripted dialogs hand
 * out queued answers in order and record every dialog shown by its kind; a missing answer acts as
 * a cancel. Folder and drop scans finish later and announce it through scanFinished, so tests
 * create their spy before the action that starts the scan. Files and settings are prepared before
 * makeController, since the controller reads some of them as it is built.
 */
#include "backup_list/backup_list_model.h"
#include "backup_list/sample_files.h"
#include "backup_list/ui/backup_list_controller.h"
#include "backup_list/ui/backup_list_view.h"
#include "core/busy_state.h"
#include "core/platform.h"
#include "core/settings_store.h"
#include "core/window_services.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include "scratch_folder.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {
// Joins each relative path to root with one slash and no tidying, e.g. under("/f", {"1", "2"})
// gives "/f/1", "/f/2".
QStringList under(const QString& root, const QStringList& relative) {
    QStringList paths;
    for (const QString& each : relative)
        paths.append(root + QLatin1Char('/') + each);
    return paths;
}

// Returns a new QMimeData holding file URLs, which the list accepts as dropped files; the caller
// owns it, and dragAndDrop takes it over.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}
} // namespace

class BackupListControllerTest : public ::testing::Test {
protected:
    // Settings are reset so an Extension or LastFolder saved by an earlier test cannot change
    // prompts here; the view must be exposed before the test runs so visualRect and indexAt give
    // real geometry and mouse events reach the viewport.
    void SetUp() override {
        TestEnvironment::resetSettings();
        view.resize(400, 220);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The program folder is a parameter so a test can pass a folder without the drag icon, or a
    // folder whose Samples were recorded.
    void makeController(const QString& programFolder = ProgramFolder()) {
        controller = std::make_unique<BackupListController>(
            BackupListController::Controls{&view, &addFiles, &addFolder, &clearList, &loadSamples},
            list, WindowServices{settings, dialogs, reporter, busy, programFolder});
    }

    // Waits until the scan started by the last action has put everything into the list.
    void waitForScan(QSignalSpy& finished) {
        // The count is checked first because the scan may already have finished, and a second wait
        // would then block until the 20-second timeout and fail.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    }

    // Drags data over the list and drops it there; false when the list refused the drag.
    bool dragAndDrop(QMimeData* data) {
        // Qt events do not own their mime data, so the unique_ptr frees it on both return paths.
        std::unique_ptr<QMimeData> owned(data);
        const QPoint point(20, 20);
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        // As in a real drag, a drop is only sent when the enter event was accepted.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &drop);
        return drop.isAccepted();
    }

    // The point is in viewport coordinates, so mouse events using it must go to view.viewport(),
    // not to the view.
    QPoint rowCenter(int row) const { return view.visualRect(list.index(row)).center(); }

    ScratchFolder dir;
    // Members are built in declaration order, so dir exists before root reads its path.
    const QString root = dir.path();
    BackupListView view;
    QPushButton addFiles{"Add File(s)"};
    QPushButton addFolder{"Add All File(s) In Folder"};
    QPushButton clearList{"Clear List"};
    QPushButton loadSamples{"Load Sample/Example Files"};
    BackupListModel list;
    SettingsStore settings;
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    BusyState busy;
    // Declared last, the controller is destroyed first, before the widgets, model and services it
    // was given.
    std::unique_ptr<BackupListController> controller;
};

TEST_F(BackupListControllerTest, AddFilesTakesTheDialogsChoice) {
    writeFile(root + "/one.txt", "1");
    writeFile(root + "/two.txt", "2");
    writeFile(root + "/semi;colon.txt", "3");
    // The raw byte cannot be decoded in the file name encoding, so the file is created through
    // POSIX open; the name as the dialog returns it carries U+FFFD instead.
    const QByteArray badName = QFile::encodeName(root) + "/bad\xff.txt";
    ::close(::open(badName.constData(), O_CREAT | O_WRONLY, 0644));
    const QString badAsChosen = root + QStringLiteral("/bad\uFFFD.txt");
    const QString badMessage =
        badAsChosen + "\r\rwas not added because it has bad characters in the filename.";

    struct Case {
        const char* what;
        QStringList chosen;
        QStringList rows;
        QString message;
    };
    // A single choice is kept exactly as chosen, doubled slash included, while several choices are
    // tidied; each refused file gets its own paragraph in one message, in the order chosen, and
    // the other files are still added.
    const Case cases[] = {
        {"cancel", {}, {}, {}},
        {"one file, as chosen", {root + "//one.txt"}, {root + "//one.txt"}, {}},
        {"several, tidied",
         {root + "//one.txt", root + "/two.txt"},
         under(root, {"one.txt", "two.txt"}),
         {}},
        {"a bad name alone", {badAsChosen}, {}, badMessage},
        {"a bad name among others",
         {root + "/one.txt", badAsChosen, root + "/semi;colon.txt", root + "/two.txt"},
         under(root, {"one.txt", "two.txt"}),
         badMessage + "\r\r" + root +
             "/semi;colon.txt\r\rwas not added because its path "
             "contains \";\", which the list cannot store."},
    };
    makeController();
    for (const Case& c : cases) {
        list.clear();
        dialogs.shown.clear();
        // An empty list stands for the user cancelling the file dialog.
        dialogs.fileAnswers.enqueue(c.chosen);
        addFiles.click();
        EXPECT_EQ(list.entries(), c.rows) << c.what;
        const auto files = dialogs.ofKind("files");
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0].text, "Add File(s) - Hold Ctrl to select multiple files");
#ifdef Q_OS_WIN
        EXPECT_EQ(files[0].extra, "All Files (*.*)");
#else
        EXPECT_EQ(files[0].extra, "All Files (*)"); // names without a dot are files too
#endif
        const auto messages = dialogs.ofKind("message");
        // Exactly one message when anything was refused, none otherwise.
        ASSERT_EQ(messages.size(), c.message.isEmpty() ? 0 : 1) << c.what;
        if (!messages.isEmpty()) {
            EXPECT_EQ(messages[0].text, c.message);
            EXPECT_EQ(messages[0].caption, "Tallowick");
        }
    }
    // Refused names are told to the user, never sent to the reporter.
    EXPECT_TRUE(reporter.reports.isEmpty());
}

TEST_F(BackupListControllerTest, AddFolderScansOnTheWorkerWhileRemovingWaits) {
    writeFile(root + "/pick/a.txt", "x");
    writeFile(root + "/pick/b.doc", "x");
    writeFile(root + "/pick/sub/c.txt", "x");
    // A stored folder lets the test check that the picker opens there.
    settings.write("LastFolder", root + "/before");
    makeController();
    list.addBackupEntries({"/kept/1", "/kept/2"});
    // With a current row, Delete and double-click would remove something if the busy state did not
    // block them.
    view.setCurrentIndex(list.index(0));

    QSignalSpy finished(controller.get(), &BackupListController::scanFinished);
    dialogs.textAnswers.enqueue("txt");
    dialogs.folderAnswers.enqueue(root + "/pick");
    addFolder.click();

    const auto prompts = dialogs.ofKind("text");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text, "Enter file extension to load:\r\r(* for all files, txt for all "
                               "txt files, doc for all doc files, etc.)");
    EXPECT_EQ(prompts[0].caption, "Tallowick");
    // With no saved Extension the prompt proposes "*".
    EXPECT_EQ(prompts[0].extra, "*");
    const auto pickers = dialogs.ofKind("folder");
    ASSERT_EQ(pickers.size(), 1);
    EXPECT_EQ(pickers[0].text, "Please select folder:");
    EXPECT_EQ(pickers[0].extra, root + "/before");
    // Both answers are saved right away, before the scan has finished.
    EXPECT_EQ(settings.read("Extension"), "txt");
    EXPECT_EQ(settings.read("LastFolder"), root + "/pick");

    // Until the scan's last entry is in, neither removing nor clearing acts.
    ASSERT_TRUE(busy.isBusy());
    QTest::keyClick(&view, Qt::Key_Delete);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowCenter(0));
    clearList.click();
    // Clearing also asks no question while busy, so no yes/no answer is needed here.
    EXPECT_EQ(list.count(), 2);

    waitForScan(finished);
    EXPECT_FALSE(busy.isBusy());
    EXPECT_EQ(list.entries(),
              QStringList({"/kept/1", "/kept/2"}) + under(root, {"pick/a.txt", "pick/sub/c.txt"}));
    EXPECT_TRUE(dialogs.ofKind("message").isEmpty());
    // The yes answers the clear question that the controller asks now that it is no longer busy.
    dialogs.yesNoAnswers << true;
    clearList.click();
    EXPECT_EQ(list.count(), 0);

    // The next time the prompt proposes the last answer and the picker the last folder.
    dialogs.shown.clear();
    addFolder.click();
    // value(0) yields an empty record rather than failing if no prompt was shown.
    EXPECT_EQ(dialogs.ofKind("text").value(0).extra, "txt");
    EXPECT_TRUE(dialogs.ofKind("folder").isEmpty()); // the prompt was cancelled
}

TEST_F(BackupListControllerTest, AddFolderCancelledChangesNothingMore) {
    makeController();
    dialogs.textAnswers.enqueue("doc"); // then the picker is cancelled
    addFolder.click();
    // The extension is saved as soon as it is entered, but LastFolder only once a folder is
    // picked.
    EXPECT_EQ(settings.read("Extension"), "doc");
    EXPECT_FALSE(settings.contains("LastFolder"));
    EXPECT_FALSE(busy.isBusy());
    EXPECT_EQ(list.count(), 0);
}

TEST_F(BackupListControllerTest, ScansStartedTogetherAddInTheOrderAsked) {
    QStringList dropped, picked;
    // Four hundred folders per tree keep the first scan running while the drop arrives;
    // three-digit padding makes name order match index order, e.g. d007 before d010.
    for (int i = 0; i < 400; ++i) {
        dropped.append(
            QStringLiteral("%1/dropped/d%2/f.txt").arg(root).arg(i, 3, 10, QLatin1Char('0')));
        picked.append(
            QStringLiteral("%1/picked/p%2/f.txt").arg(root).arg(i, 3, 10, QLatin1Char('0')));
    }
    for (const QString& path : dropped + picked)
        writeFile(path, "");
    makeController();
    QSignalSpy finished(controller.get(), &BackupListController::scanFinished);
    // A drop while the folder command scans is not held back; it waits its turn.
    dialogs.textAnswers.enqueue("txt");
    dialogs.folderAnswers.enqueue(root + "/picked");
    addFolder.click();
    ASSERT_TRUE(dragAndDrop(filesData({root + "/dropped"})));
    // Two scans emit twice, and one wait may return after only the first emission.
    while (finished.count() < 2)
        ASSERT_TRUE(finished.wait(20000));
    // The folder command was asked first, so its entries come first even though the drop started
    // while it ran.
    EXPECT_EQ(list.entries(), picked + dropped);
    EXPECT_FALSE(busy.isBusy());
}

TEST_F(BackupListControllerTest, ClosingDuringAScanEndsItAndTheBusyState) {
    // Enough folders that the scan is certainly still running when the controller is destroyed.
    for (int i = 0; i < 1000; ++i)
        writeFile(QStringLiteral("%1/pick/d%2/f.txt").arg(root).arg(i), "");
    makeController();
    dialogs.textAnswers.enqueue("*");
    dialogs.folderAnswers.enqueue(root + "/pick");
    addFolder.click();
    ASSERT_TRUE(busy.isBusy());
    // Destroying the controller must stop the scan and leave the busy state at once, without
    // waiting for any event.
    controller.reset();
    EXPECT_FALSE(busy.isBusy());
}

TEST_F(BackupListControllerTest, ScanFailuresReachTheReporter) {
    makeController();
    QSignalSpy finished(controller.get(), &BackupListController::scanFinished);
    dialogs.textAnswers.enqueue("*");
    // A 300-character name is longer than the usual 255-byte name limit, so listing the folder
    // fails with ENAMETOOLONG.
    dialogs.folderAnswers.enqueue(root + "/" + QString(300, QLatin1Char('n')));
    addFolder.click();
    waitForScan(finished);
    ASSERT_EQ(reporter.reports.size(), 1);
    // The location is a fixed text, and the description is the system's message for the errno.
    EXPECT_EQ(reporter.reports[0].location,
              "in Marrowby2021/08/31.AddFolder.GetSubDirectories2016 ");
    // strerror text is in the local 8-bit encoding, hence fromLocal8Bit.
    EXPECT_EQ(reporter.reports[0].description, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
    EXPECT_FALSE(busy.isBusy());
}

TEST_F(BackupListControllerTest, OneMessageNamesEverythingAScanRefused) {
    writeFile(root + "/pick/ok.txt", "x");
    writeFile(root + "/pick/semi;colon.txt", "x");
    const QByteArray badName = QFile::encodeName(root) + "/pick/bad\xfe.txt";
    ::close(::open(badName.constData(), O_CREAT | O_WRONLY, 0644));
    makeController();
    QSignalSpy finished(controller.get(), &BackupListController::scanFinished);
    dialogs.textAnswers.enqueue("*");
    dialogs.folderAnswers.enqueue(root + "/pick");
    addFolder.click();
    waitForScan(finished);

    // Only ok.txt is added, and both refused names share one message.
    EXPECT_EQ(list.entries(), under(root, {"pick/ok.txt"}));
    const auto messages = dialogs.ofKind("message");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, root +
                                    "/pick/semi;colon.txt\r\rwas not added because its path "
                                    "contains \";\", which the list cannot store.\r\r" +
                                    root +
                                    QStringLiteral("/pick/bad\uFFFD.txt\r\rwas not added "
                                                   "because it has bad characters in the "
                                                   "filename."));
}

TEST_F(BackupListControllerTest, DroppedFilesAndFoldersArriveInTheirOrder) {
    // Scans skip the names starting with "~" and ".", as the cases below show; drops take every
    // extension without asking for one.
    for (const char* name :
         {"file.txt", "one/a.txt", "one/~skip.txt", "one/deep/b.txt", "two/c.doc", "two/.hidden"})
        writeFile(root + "/" + name, "x");
    struct Case {
        const char* what;
        QStringList dropped;
        QStringList rows;
    };
    // Dropped items keep their order, folders expand where they stand, duplicates stay, and a path
    // that no longer exists is skipped without a message.
    const Case cases[] = {
        {"a file, unchanged", {root + "/file.txt"}, {root + "/file.txt"}},
        {"the same file twice", under(root, {"file.txt", "file.txt"}),
         under(root, {"file.txt", "file.txt"})},
        {"two folders", under(root, {"two", "one"}),
         under(root, {"two/c.doc", "one/a.txt", "one/deep/b.txt"})},
        {"a folder between files", under(root, {"file.txt", "two", "one/a.txt"}),
         under(root, {"file.txt", "two/c.doc", "one/a.txt"})},
        {"a vanished item", under(root, {"gone.txt", "file.txt"}), under(root, {"file.txt"})},
    };
    makeController();
    QSignalSpy finished(controller.get(), &BackupListController::scanFinished);
    for (const Case& c : cases) {
        list.clear();
        // Clearing the spy makes waitForScan wait for this drop's scan, not an earlier one.
        finished.clear();
        ASSERT_TRUE(dragAndDrop(filesData(c.dropped))) << c.what;
        waitForScan(finished);
        EXPECT_EQ(list.entries(), c.rows) << c.what;
    }
    EXPECT_FALSE(busy.isBusy());
    // Drops show no dialog and leave the Extension setting untouched.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(settings.contains("Extension"));

    // Text is no file: the list refuses it and adds nothing.
    list.clear();
    // Plain text naming a file and a web URL are both refused at drag-enter.
    auto* text = new QMimeData;
    text->setText(root + "/file.txt");
    EXPECT_FALSE(dragAndDrop(text));
    auto* web = new QMimeData;
    web->setUrls({QUrl("https://example.org/file.txt")});
    EXPECT_FALSE(dragAndDrop(web));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(BackupListControllerTest, CarryingAnEntryExchangesTextsRowByRow) {
    struct Case {
        QStringList rows;
        int pressed;
        QList<int> passed;
        QStringList expected;
    };
    // Each row passed exchanges texts with the carried entry, e.g. /a pressed at row 0 passing 1,
    // 2, 3 gives b,a,c,d,e then b,c,a,d,e then b,c,d,a,e. In the third case the entry stays at row
    // 0, so it then exchanges with row 2 to give /y,/x,/x.
    const Case cases[] = {
        {{"/a", "/b", "/c", "/d", "/e"}, 0, {1, 2, 3}, {"/b", "/c", "/d", "/a", "/e"}},
        {{"/a", "/b", "/c", "/d"}, 3, {2, 1}, {"/a", "/d", "/b", "/c"}},
        // Equal texts cannot pass each other; the entry goes on from where it is.
        {{"/x", "/x", "/y"}, 0, {1, 2}, {"/y", "/x", "/x"}},
    };
    makeController();
    for (const Case& c : cases) {
        list.clear();
        list.addBackupEntries(c.rows);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rowCenter(c.pressed));
        // While the button is held the cursor is a bitmap loaded from the program folder.
        EXPECT_EQ(view.viewport()->cursor().shape(), Qt::BitmapCursor); // drag.ico
        for (int row : c.passed)
            QTest::mouseMove(view.viewport(), rowCenter(row));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowCenter(c.passed.last()));
        EXPECT_EQ(list.entries(), c.expected);
        // Releasing the button restores the arrow cursor.
        EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    }
    // Moving without the button held carries nothing.
    QTest::mouseMove(view.viewport(), rowCenter(0));
    // The list is left as the last case made it.
    EXPECT_EQ(list.entries(), cases[2].expected);
}

TEST_F(BackupListControllerTest, CarryingWorksWithoutTheDragIcon) {
    // An empty folder has no drag icon, so the cursor stays an arrow, yet carrying still exchanges
    // rows.
    ScratchFolder noIcon;
    makeController(noIcon.path());
    list.addBackupEntries({"/a", "/b"});
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rowCenter(0));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(view.viewport(), rowCenter(1));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowCenter(1));
    EXPECT_EQ(list.entries(), QStringList({"/b", "/a"}));
}

TEST_F(BackupListControllerTest, CarryingNearAnEdgeScrollsTheNextRowIntoView) {
    makeController();
    QStringList rows;
    // Sixty rows overflow the 220-pixel view, so the list can scroll.
    for (int i = 0; i < 60; ++i)
        rows.append(QStringLiteral("/row%1").arg(i, 2, 10, QLatin1Char('0')));
    list.addBackupEntries(rows);
    QScrollBar* scroll = view.verticalScrollBar();
    const int rowHeight = view.visualRect(list.index(0)).height();
    const int bottom = view.viewport()->height() - 1;

    // Carry the entry onto the row cut by the bottom edge: the row below it comes into view.
    const QModelIndex lastCut = view.indexAt(QPoint(10, bottom));
    ASSERT_TRUE(lastCut.isValid());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rowCenter(lastCut.row() - 1));
    QTest::mouseMove(view.viewport(), QPoint(10, bottom));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(10, bottom));
    EXPECT_EQ(list.text(lastCut.row()), rows[lastCut.row() - 1]);
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(list.index(lastCut.row() + 1))));
    // The view must have scrolled down, which also gives the top-edge step a row above to reveal.
    ASSERT_GT(scroll->value(), 0);

    // And at the top edge, the row above.
    const int before = scroll->value();
    const QModelIndex top = view.indexAt(QPoint(10, 1));
    // The press is on the row below the top one, and the entry is then carried onto the top row.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, 1 + rowHeight));
    QTest::mouseMove(view.viewport(), QPoint(10, 1));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(10, 1));
    EXPECT_LT(scroll->value(), before);
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(list.index(top.row() - 1))));
}

TEST_F(BackupListControllerTest, DoubleClickAndDeleteRemoveTheSelectedRow) {
    makeController();
    list.addBackupEntries({"/a", "/b", "/c", "/d"});
    // A double-click removes the row under the pointer, here /b.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowCenter(1));
    EXPECT_EQ(list.entries(), QStringList({"/a", "/c", "/d"}));

    view.setCurrentIndex(list.index(2));
    // Shift held does not stop Delete from removing the current row.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(list.entries(), QStringList({"/a", "/c"}));

    view.clearSelection();
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(list.count(), 2); // nothing selected: nothing removed

    view.setCurrentIndex(list.index(0));
    // Entering the busy state by hand stands in for a running scan.
    busy.begin();
    QTest::keyClick(&view, Qt::Key_Delete);
    clearList.click();
    EXPECT_EQ(list.count(), 2);
    busy.end();
    EXPECT_TRUE(dialogs.ofKind("question").isEmpty()); // a busy list asks nothing
    dialogs.yesNoAnswers << true;
    clearList.click();
    EXPECT_EQ(list.count(), 0);
    QTest::keyClick(&view, Qt::Key_Delete); // an empty list: nothing happens
    clearList.click();
    // The one question is the one from the click that cleared the list.
    EXPECT_EQ(dialogs.ofKind("question").size(), 1); // nor is anything asked
    EXPECT_TRUE(reporter.reports.isEmpty());
}

TEST_F(BackupListControllerTest, ClearListAsksFirst) {
    makeController();
    struct Case {
        QStringList entries;
        bool yes;
        QString question;
    };
    // Twelve entries check that the count is written into the question; a single entry gets a
    // different sentence.
    const QStringList twelve =
        under("/f", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
    const Case cases[] = {
        {twelve, false, "Remove all 12 files from the list?"},
        {twelve, true, "Remove all 12 files from the list?"},
        {{"/only"}, true, "Remove the file from the list?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        list.clear();
        list.addBackupEntries(c.entries);
        dialogs.shown.clear();
        dialogs.yesNoAnswers << c.yes;
        clearList.click();
        ASSERT_EQ(dialogs.ofKind("question").size(), 1);
        EXPECT_EQ(dialogs.ofKind("question")[0].text, c.question);
        EXPECT_EQ(dialogs.ofKind("question")[0].caption, "Tallowick");
        EXPECT_EQ(list.entries(), c.yes ? QStringList() : c.entries);
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
}

TEST_F(BackupListControllerTest, LoadSamplesButtonAddsTheRecordedSamples) {
    writeFile(root + "/Samples/only.txt", "x");
    // The samples are recorded into settings before the controller is built with root as its
    // program folder.
    RecordSampleFiles(root, settings);
    makeController(root);
    // One yes answer is queued for the question the button asks.
    dialogs.yesNoAnswers.enqueue(true);
    loadSamples.click();
    EXPECT_EQ(list.entries(), under(root, {"Samples/only.txt"}));
    EXPECT_EQ(dialogs.ofKind("open").value(0).text, root + "/Samples");
    EXPECT_TRUE(reporter.reports.isEmpty());
}
