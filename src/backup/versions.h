#pragma once

#include "backup_names.h"
#include "backup_options.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class VersionKind {
    Plain,         // "<name> Backup.<ext>"
    Stamped,       // a copy with a date, or a date and time, in its name
    ArchiveMember, // the file's member in "Backup.zip" or a stamped archive
};

// One backup of a file, as it lies now.
struct BackupVersion {
    VersionKind kind = VersionKind::Plain;
    QString path;    // the copy, or the archive that holds the member
    QString member;  // with ArchiveMember: the member's name
    NameStamp stamp; // what the copy's or the archive's name says
    qint64 size = 0;
    qint64 modified = 0; // of the content (a copy keeps its source's), nanoseconds since the epoch
    // An archive member that holds this file or another listed file of the same name: the
    // archive cannot tell which.
    bool mayBeOtherEntry = false;
};

struct VersionList {
    QList<BackupVersion> versions; // newest content first
    QStringList problems;          // a folder or an archive that could not be read, and why
};

// Every backup of file that the program's names identify, wherever options put backups now or
// may have put them before: copies in the backup folder and in the file's own folder, and its
// member in each archive in the backup folder (named as a zip run over options.entries names
// it). Stamps are read in options.locale and in English; 7za is looked for as a run does.
VersionList FindVersions(const QString& file, const BackupOptions& options);
