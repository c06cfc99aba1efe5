#pragma once

#include <QString>
#include <QStringList>

// Exit statuses of the program, as the manual page lists them.
enum ExitStatus : int {
    ExitSuccess = 0,
    ExitProblem = 1,    // a backup problem, or no graphical session for the window
    ExitUsageError = 2, // an option or a stored setting that cannot be used
};

// What the command line asks for. Parsed with or without an application object (none is
// needed to know which one to make), so that --help and --version work without a display;
// under an installed translator its texts come out translated.
struct CommandLine {
    enum class Request {
        Window,    // no option: the window program
        BackupNow, // one backup run without a window
        Versions,  // list the backups of file
        Restore,   // restore version of file
        Exit,      // print text and exit with exitStatus
    };
    Request request = Request::Window;
    QString text;                 // with Exit: what to print, one or more lines
    bool toStandardError = false; // with Exit: an error goes to standard error
    int exitStatus = ExitSuccess;
    QString file = {};   // with Versions and Restore
    int version = 0;     // with Restore: the number --versions gives it, from 1
    QString target = {}; // with Restore: where the copy goes; empty: beside file
    bool over = false;   // with Restore: over file itself
};

// arguments as the process got them, the program's own name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether a window can be shown: a display to connect to, or a platform that needs none.
bool HasGraphicalSession();

// The one line the window program prints when there is no graphical session.
QString NoGraphicalSessionText();
