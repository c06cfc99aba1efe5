/*
 * Records whether a fixed backup folder was a mount point and later tells whether that mount has
 * gone, comparing cleaned paths.
 */
#include "folder_mount.h"

#include "backup_options.h"

#include <QDir>

QString MountRecord(const QString& folder, FolderMount mount) {
    // Cleaning makes "a/b/" and "a/b" record the same path.
    return mount == FolderMount::OwnFileSystem ? QDir::cleanPath(folder) : QString();
}

bool BackupFolderAbsent(const QString& folder, const QString& record, FolderMount mount) {
    if (record.isEmpty() || record != QDir::cleanPath(folder))
        return false; // nothing known of this folder: used as it is
    // OwnFileSystem and Unknown both count as present.
    return mount == FolderMount::Missing || mount == FolderMount::ParentFileSystem;
}

bool BackupFolderAbsent(const BackupOptions& options) {
    // Runs without a fixed folder or a record skip MountOf entirely.
    if (!options.usesFixedFolder() || options.mountRecord.isEmpty())
        return false;
    return BackupFolderAbsent(options.destinationFolder, options.mountRecord,
                              MountOf(options.destinationFolder));
}
