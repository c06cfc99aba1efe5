#include "folder_mount.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

FolderMount MountOf(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat self {};
    if (path.isEmpty() || ::stat(path.constData(), &self) != 0)
        return path.isEmpty() || errno == ENOENT || errno == ENOTDIR ? FolderMount::Missing
                                                                     : FolderMount::Unknown;
    if (!S_ISDIR(self.st_mode))
        return FolderMount::Unknown;
    // ".." as the kernel resolves it: the physical parent, also behind a symbolic link.
    struct stat parent {};
    if (::stat((path + "/..").constData(), &parent) != 0)
        return FolderMount::Unknown;
    // The root is its own parent.
    const bool own = self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
    return own ? FolderMount::OwnFileSystem : FolderMount::ParentFileSystem;
}
