#pragma once

#include <QString>

// Start at log-on: registers the program's own executable with the desktop session.
// POSIX: a freedesktop autostart entry under configHome; Windows: a Run value of the user.

struct AutostartResult {
    bool ok;
    QString error; // one sentence with the system's wording; empty when ok
};

// Where the autostart entry lives: <configHome>/autostart/tallowick.desktop.
QString AutostartEntryPath(const QString& configHome);

// Registers executablePath (made absolute) to start at log-on; replaces an earlier entry.
AutostartResult RegisterAtLogOn(const QString& executablePath, const QString& configHome);

// Removes the registration; one that is not there counts as removed.
AutostartResult UnregisterAtLogOn(const QString& configHome);

// Whether the session will really start the program at log-on.
bool IsRegisteredAtLogOn(const QString& configHome);

// $XDG_CONFIG_HOME, or ~/.config when it is not set.
QString DefaultConfigHome();
