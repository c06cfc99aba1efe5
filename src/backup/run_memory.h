#pragma once

#include "backup_folder.h"
#include "backup_options.h"
#include "copy_limits.h"
#include "file_copy.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The last copy a per-file run made of one source, where each run makes a new name.
struct RememberedCopy {
    FileState source; // the source as it was copied
    QString backup;
    FileState backupState; // the copy as it was put in place
};

// What the zip runs of this process remember of the last archive they made.
struct ZipMemory {
    QString archivePath;      // empty: none yet
    FileState archiveState;   // as the run left it
    bool complete = false;    // every entry went in, as it was when gathered
    QStringList entries;      // the list it was made from, when complete
    QList<FileState> sources; // each entry's state as packed, when complete
};

// A backup folder as pruning read it, with the changes of the runs that pruned in it since.
struct PrunedFolder {
    BackupFolder backups;
    FileState state; // the folder's own, when the last run that pruned in it ended
    QElapsedTimer read;
};

// What the runs of one process remember of what they made, so that a later run can leave
// unchanged files alone. Used by one run at a time, for the life of the process.
struct RunMemory {
    // By source path and destination folder (see PerFileMemoryKey).
    QHash<QString, RememberedCopy> perFile;
    ZipMemory zip;
    // The limits the last run applied; none: it applied none. Files that got no new copy are
    // pruned once when they differ from this run's.
    std::optional<CopyLimits> prunedWith;
    // The files and folders whose copies pruning has said it leaves alone, to say it once.
    QSet<QString> pruningNotices;
    // By folder, with its separator: what a run need not read again while nothing else
    // changed the folder.
    QHash<QString, PrunedFolder> prunedFolders;
    std::optional<ListedFiles> listedFiles;
};

inline QString PerFileMemoryKey(const QString& source, const QString& folder) {
    return source + QChar(u'\0') + folder;
}
