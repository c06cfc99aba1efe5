#pragma once

#include "desktop_session.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the scenarios of faults, bad input and long running share.

// A test whose desktop also carries the accessibility bus, so that the program's windows are
// read and pressed as a screen reader does.
class ScreenReaderTest : public DesktopTest {
protected:
    void SetUp() override;

    // The paths the backup list shows, once the window is readable.
    std::optional<QStringList> listRows(qint64 pid);
    // Presses a button of pid's windows as soon as it can be found.
    bool press(qint64 pid, const QString& caption);
    // Waits until pid's status line begins with start; what it showed last.
    QString waitForStatus(qint64 pid, const QString& start);
    // The text of the failure report pid shows; empty when it shows none.
    QString shownFailureReport(qint64 pid);
    // The step numbers of the "Application Error" boxes pid shows, each read and answered in
    // turn, until expected of them have come and the last one has gone.
    QList<int> answerFailureReports(qint64 pid, int expected);
};

// A tool run to its end: its exit code (-1 when it did not end by itself) and its output.
struct ToolRun {
    int exitCode;
    QByteArray output;
};
ToolRun RunTool(const QString& program, const QStringList& arguments);
ToolRun SevenZip(const QStringList& arguments);
// The names an archive holds, sorted.
QStringList ArchiveNames(const QString& archive);
// The lines of the program's history log in folder.
QStringList HistoryLines(const QString& temporaryFolder);
