#pragma once

#include <QString>

// One stored setting: its key as the settings file names it, and what a missing key reads as.
struct Setting {
    QString key;
    QString defaultValue;
};

// Every setting the program stores. The keys are what earlier versions wrote, so they never
// change, however little they say.
namespace Settings {
// The truth values of the switches' keys, compared exactly.
inline const QString On = QStringLiteral("On");
inline const QString Off = QStringLiteral("Off");

inline const Setting Files{QStringLiteral("Files"), {}}; // the backup list
// The backup folder; a missing key reads as the desktop folder, worked out at start-up.
inline const Setting Path{QStringLiteral("Path"), {}};
inline const Setting LastFolderDot{QStringLiteral("LastFolderDot"),
                                   {}};                            // last backup folder picked
inline const Setting LastFolder{QStringLiteral("LastFolder"), {}}; // last folder scanned
inline const Setting Extension{QStringLiteral("Extension"), QStringLiteral("*")};
inline const Setting OftenIndex{QStringLiteral("OftenIndex"), QStringLiteral("6")};
inline const Setting StartStopState{QStringLiteral("StartStopState"), On};
inline const Setting WhereOption{QStringLiteral("WhereOption"), QStringLiteral("2")};
inline const Setting BackupOption{QStringLiteral("Backup Option"), QStringLiteral("1")};
inline const Setting ZipMode{QStringLiteral("Check1"), QStringLiteral("0")};
inline const Setting IncludeDate{QStringLiteral("Include Date"), On};
inline const Setting StartAtLogOn{QStringLiteral("Windows Startup"), Off};
inline const Setting StartInTray{QStringLiteral("Minimized"), Off};
// Also back up a file shortly after it changes.
inline const Setting OnChange{QStringLiteral("OnChange"), Off};
inline const Setting Snapshot{QStringLiteral("Snapshot"), {}}; // the sample files, recorded once
// The backup folder, when at the last run that reached it it was a drive's own file system;
// empty when it lay on the file system above it. A run then waits while it is not mounted.
inline const Setting MountedPath{QStringLiteral("MountedPath"), {}};
// At most this many stamped copies of each file (or stamped archives) are kept; 0: no limit.
inline const Setting KeepCopies{QStringLiteral("KeepCopies"), QStringLiteral("0")};
// Stamped copies older than this many days are deleted; 0: no limit.
inline const Setting KeepDays{QStringLiteral("KeepDays"), QStringLiteral("0")};
} // namespace Settings
