/*
 * Tests the main window's showing of a backup folder: the folder is typed into Text5 and
 * PushButton2 is pressed. The first test runs each case through ScriptedDialogs, whose
 * openSucceeds decides whether an open request works and whose shown list records each message and
 * open request. The second uses the real dialogs and a shell script on PATH in place of the
 * desktop's opener, waiting until the script's process is gone. Both require that nothing reaches
 * the failure reporter.
 */
#include "app/main_window.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Resets the stored settings before the window is made, so each test's window starts from the same
// state.
std::unique_ptr<MainWindow> StartedWindow(Dialogs* dialogs, FailureReporter& reporter) {
    TestEnvironment::resetSettings();
    auto window = std::make_unique<MainWindow>(dialogs, &reporter);
    window->setQuitOnClose(false);
    window->start();
    return window;
}

void ViewFolder(MainWindow& window, const QString& folder) {
    window.findChild<QLineEdit*>("Text5")->setText(folder);
    window.findChild<QPushButton*>("PushButton2")->click();
}
} // namespace

// What stands in the way of showing the folder is said in a plain message, never in the
// failure report.
TEST(ViewFolderTest, AnEmptyMissingOrUnopenableFolderIsSaidPlainly) {
    QTemporaryDir existing(TestEnvironment::root() + "/with space-XXXXXX");
    struct Case {
        QString folder;
        bool opens;
        QString message; // empty: none
    };
    // An existing folder, with a space in its name and a trailing slash, opens with no message; an
    // empty or blank field gives one message and no open request; a missing path gives another; an
    // existing folder whose open request fails gives the third.
    const Case cases[] = {
        {existing.path() + "/", true, {}},
        {"", true, "There is no backup folder to show: the field is empty."},
        {"  ", true, "There is no backup folder to show: the field is empty."},
        {"/no/such/folder/", true, "The folder \"/no/such/folder/\" does not exist."},
        {existing.path() + "/", false,
         "The folder \"" + existing.path() +
             "/\" could not be opened: no application of this desktop opened it."},
    };
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    const auto window = StartedWindow(&dialogs, reporter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // Cleared per case so ofKind sees only what this case showed; openSucceeds is set before
        // the click that makes the open request.
        dialogs.shown.clear();
        dialogs.openSucceeds = c.opens;
        ViewFolder(*window, c.folder);
        QStringList messages;
        for (const auto& message : dialogs.ofKind("message"))
            messages << message.text;
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Only an existing folder reaches an open request; the empty, blank and missing cases are
        // turned away before it.
        const bool opened = c.folder.startsWith(existing.path());
        EXPECT_EQ(dialogs.ofKind("open").size(), opened ? 1 : 0);
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// The desktop's opener is heard out: a stand-in xdg-open on PATH that exits with 4, as the real
// one does when no application takes the folder, brings the plain message.
TEST(ViewFolderTest, AnOpenerThatFailsIsHeardOut) {
    QTemporaryDir bin(TestEnvironment::root() + "/bin-XXXXXX");
    QTemporaryDir folder(TestEnvironment::root() + "/shown-XXXXXX");
    const QString marker = bin.filePath("opened");
    const QString opener = bin.filePath("xdg-open");
    // PATH is prefixed with the script's folder so an opener looked up by name finds the script
    // first; the guard puts the old value back even when an assertion returns early.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    RecordingReporter reporter;
    const auto window = StartedWindow(nullptr, reporter); // the real dialogs
    // Exit code 0 must bring no message box, 4 the one plain message.
    for (const int exitCode : {0, 4}) {
        SCOPED_TRACE(exitCode);
        QFile::remove(marker);
        // The script writes its first argument, the folder it was asked to open, into the marker
        // without a newline, then exits with the round's code, so it is rewritten each round.
        writeFile(opener, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                              .arg(marker)
                              .arg(exitCode)
                              .toUtf8());
        // Without the owner's execute bit the script could not be run.
        QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
        ViewFolder(*window, folder.path() + "/");
        // Done once the opener has ended and nothing of it is left.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(marker) && window->findChildren<QProcess*>().isEmpty(); },
            10000));
        // cleanPath drops the trailing slash the field carried, so the argument can be compared
        // with the folder's own path.
        EXPECT_EQ(QDir::cleanPath(QString::fromUtf8(readFile(marker))), folder.path());
        // Looked for only once the process is gone, since whether a box appears depends on the
        // exit code.
        QMessageBox* box = window->findChild<QMessageBox*>();
        if (exitCode == 0) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->text(), "The folder \"" + folder.path() +
                                   "/\" could not be opened: no application of this desktop "
                                   "opened it.");
        // Closed before the next round or the final check.
        box->close();
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
}
