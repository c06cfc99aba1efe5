#pragma once

#include <QString>

struct BackupOptions;

// How a folder stands to the file system of the folder above it.
enum class FolderMount {
    Missing,          // nothing at the path
    OwnFileSystem,    // the top of a file system: a drive's mount point, or a root
    ParentFileSystem, // on the file system of the folder above it
    Unknown,          // not a folder, or not to be looked at: the run itself says why
};

// Two cheap looks (the folder and the folder above it), cheap enough to repeat every second.
FolderMount MountOf(const QString& folder);

// What a run that reached the backup folder leaves to be stored (Settings::MountedPath): the
// folder's path when it was a file system of its own then, else empty. Tied to the path, so a
// changed folder starts afresh; no device number, as those change when a drive is plugged in
// again.
QString MountRecord(const QString& folder, FolderMount mount);

// Whether the run's fixed backup folder is not present: it was a file system of its own at the
// last run that reached it (options.mountRecord) and is now missing, or a plain folder of the
// file system above it (the mount point without its drive). Writing there would put the
// backups on the wrong disk, hidden once the drive is back.
bool BackupFolderAbsent(const BackupOptions& options);
bool BackupFolderAbsent(const QString& folder, const QString& record, FolderMount mount);
