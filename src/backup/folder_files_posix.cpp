/*
 * Lists a folder with opendir and readdir, first dropping names without a wanted prefix, then
 * anything that is not a regular file. Names that survive are passed as text, but a non-ASCII name
 * only when it encodes back to the same bytes. A folder that cannot be opened for a reason other
 * than ENOENT, or a listing that fails partway, is thrown as Failure.
 */
#include "folder_files.h"

#include "core/failure.h"
#include "core/platform.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// An empty name counts as ASCII.
bool isAscii(const char* name) {
    for (; *name; ++name) {
        if (static_cast<unsigned char>(*name) >= 0x80)
            return false;
    }
    return true;
}

// The type from the listing where it tells; a look of its own where the file system leaves
// it open.
bool isRegular(int folderFd, const dirent& found) {
    // The listing's type saves a stat per entry.
    if (found.d_type != DT_UNKNOWN)
        return found.d_type == DT_REG;
    struct stat info {};
    // Not following links judges a link as itself, so it is never regular.
    return ::fstatat(folderFd, found.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
}
} // namespace

void ForEachRegularFile(const QString& folder, const std::function<void(QString&& name)>& onFile,
                        const QStringList& prefixes) {
    // Prefixes are encoded once and compared as bytes.
    QList<QByteArray> starts;
    for (const QString& prefix : prefixes)
        starts.append(QFile::encodeName(prefix));
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        if (errno == ENOENT)
            return;
        throw Failure(SystemErrorText(errno));
    }
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells the two apart.
        errno = 0;
        const dirent* found = ::readdir(dir);
        if (!found)
            break;
        const char* name = found->d_name;
        if (!starts.isEmpty() &&
            std::none_of(starts.cbegin(), starts.cend(), [&](const QByteArray& start) {
                // Compares just the prefix's own length of bytes.
                return std::strncmp(name, start.constData(), start.size()) == 0;
            }))
            continue;
        if (!isRegular(::dirfd(dir), *found))
            continue;
        // An ASCII name reads the same as Latin-1, so it needs no check that it encodes back.
        if (isAscii(name)) {
            onFile(QString::fromLatin1(name));
            continue;
        }
        // A name that does not survive the trip through text names no file the program made.
        QString text = QFile::decodeName(name);
        if (QFile::encodeName(text) == name)
            onFile(std::move(text));
    }
    // Kept before closedir can change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throw Failure(SystemErrorText(error));
}
