#include "folder_reader.h"

#include "core/platform.h"

#include "core/failure.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
ReadError classify(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return ReadError::Denied;
    case ENOENT:
    case ENOTDIR:
        return ReadError::NotFound;
    default:
        return ReadError::Other;
    }
}

FolderContents failed(int error) {
    FolderContents contents;
    contents.error = classify(error);
    contents.errorText = SystemErrorText(error);
    return contents;
}

bool isAscii(const char* name) {
    for (; *name; ++name) {
        if (static_cast<unsigned char>(*name) >= 0x80)
            return false;
    }
    return true;
}

// The entry's type from the listing where it tells; a stat only for links and file systems
// that leave the type open.
void describe(int folderFd, const dirent& found, FolderEntry& entry) {
    unsigned char type = found.d_type;
    if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(folderFd, found.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        type = S_ISLNK(info.st_mode)   ? DT_LNK
               : S_ISDIR(info.st_mode) ? DT_DIR
               : S_ISREG(info.st_mode) ? DT_REG
                                       : DT_UNKNOWN;
    }
    entry.isLink = type == DT_LNK;
    if (entry.isLink) {
        struct stat target {};
        if (::fstatat(folderFd, found.d_name, &target, 0) != 0)
            return; // a dangling link is neither file nor folder
        entry.isFolder = S_ISDIR(target.st_mode);
        entry.isFile = S_ISREG(target.st_mode);
        return;
    }
    entry.isFolder = type == DT_DIR;
    entry.isFile = type == DT_REG;
}

// Windows lists a folder in name order, letter case aside; readdir has no useful order. Most
// names are plain ASCII, which is compared here without the cost of full case folding.
bool listedBefore(const FolderEntry& a, const FolderEntry& b) {
    const qsizetype common = std::min(a.name.size(), b.name.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a.name[i].unicode();
        char16_t y = b.name[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            break; // the rest needs Unicode's rules
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return x < y;
    }
    const int order = a.name.compare(b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
}
} // namespace

FolderContents ReadFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return failed(errno);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    FolderContents contents;
    contents.entries.reserve(32);
    for (;;) {
        errno = 0;
        const dirent* found = ::readdir(dir);
        if (!found) {
            if (errno != 0) {
                const int error = errno;
                ::closedir(dir);
                return failed(error);
            }
            break;
        }
        const char* name = found->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntry entry;
        if (isAscii(name)) {
            entry.name = QString::fromLatin1(name);
        } else {
            entry.name = QFile::decodeName(name);
            entry.exactName = QFile::encodeName(entry.name) == name;
        }
        describe(::dirfd(dir), *found, entry);
        // Only a dot-name carries the hidden attribute, so only a dot-name needs its attributes.
        if (entry.isFile && !entry.isLink && entry.exactName && name[0] == '.')
            entry.hiddenArchiveOnly =
                FileAttributes(prefix + entry.name) == (AttrHidden | AttrArchive);
        contents.entries.append(std::move(entry));
    }
    ::closedir(dir);
    std::sort(contents.entries.begin(), contents.entries.end(), listedBefore);
    return contents;
}

bool IsWithinPathLimit(const QString& path) {
    // The limit counts bytes; UTF-8 takes at most three for each UTF-16 unit.
    return path.size() * 3 < kPathLimit || QFile::encodeName(path).size() < kPathLimit;
}
