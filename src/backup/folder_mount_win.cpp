#include "folder_mount.h"

#include <QDir>

#include <windows.h>

FolderMount MountOf(const QString& folder) {
    if (folder.isEmpty())
        return FolderMount::Missing;
    QString path = QDir::toNativeSeparators(folder);
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    const std::wstring wide = path.toStdWString();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_NOT_READY: // a card reader or drive bay without its medium
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return FolderMount::Missing;
        default:
            return FolderMount::Unknown;
        }
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return FolderMount::Unknown;
    // The volume's root is the folder itself for a drive letter or a folder a volume is
    // mounted on.
    wchar_t volume[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1))
        return FolderMount::Unknown;
    const bool own = QString::fromWCharArray(volume).compare(path, Qt::CaseInsensitive) == 0;
    return own ? FolderMount::OwnFileSystem : FolderMount::ParentFileSystem;
}
