/*
 * POSIX versions of the platform facts: error wording in the C locale, and temporary, runtime and
 * state folders that only this user can reach. ResolveTemporaryFolder and PrivateRuntimeFolder
 * fall back on PrivateTemporaryFolder, which creates a per-user folder and vets it with lstat and
 * privateFolderRefusal. RemoveRegularFilesIn works through one opened folder descriptor, and
 * FileAttributes maps stat modes onto the classic attribute bits.
 */
#include "platform.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

QString DiskFullText() {
    return SystemErrorText(ENOSPC);
}

QString SystemErrorText(unsigned long code) {
    // The English wording whatever the language: it goes into the history log's lines too.
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    const int error = static_cast<int>(code);
    // When the C locale could not be made, english is null and strerror gives the current locale's
    // wording.
    return QString::fromLocal8Bit(english ? ::strerror_l(error, english) : std::strerror(error));
}

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

namespace {
// Why the folder described by info is not one that only this user can reach; empty when it is.
QString privateFolderRefusal(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return QCoreApplication::translate("TemporaryFolder", "it is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QCoreApplication::translate("TemporaryFolder", "it is not a folder");
    if (info.st_uid != ::getuid())
        return QCoreApplication::translate("TemporaryFolder", "it belongs to another user");
    // 077 masks every group and other permission bit: a folder with mode 0700 passes, and one with
    // 0750 is refused.
    if ((info.st_mode & 077) != 0)
        return QCoreApplication::translate("TemporaryFolder", "other users can open it");
    return {};
}
} // namespace

TemporaryFolder PrivateTemporaryFolder(const QString& systemTemp) {
    const QString path = QDir(systemTemp).filePath(QStringLiteral("tallowick-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    // A name that already exists is no error here. Whatever stands there is vetted by the lstat
    // below, so a link or another user's folder is refused rather than used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        const QString error = SystemErrorText(errno);
        return {{},
                QCoreApplication::translate("TemporaryFolder",
                                            "The temporary folder %1 cannot be created: %2")
                    .arg(path, error)};
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        const QString error = SystemErrorText(errno);
        return {{},
                QCoreApplication::translate("TemporaryFolder",
                                            "The temporary folder %1 cannot be used: %2")
                    .arg(path, error)};
    }
    if (const QString refusal = privateFolderRefusal(info); !refusal.isEmpty())
        return {{},
                QCoreApplication::translate("TemporaryFolder",
                                            "The temporary folder %1 is not safe to use: %2.")
                    .arg(path, refusal)};
    return {path, {}};
}

TemporaryFolder PrivateRuntimeFolder(const QString& runtimeFolder, const QString& systemTemp) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(runtimeFolder);
    // Used only when it is absolute, no link, this user's, closed to others, and writable and
    // searchable. Any failed check, an empty name included, falls back to the private folder below
    // systemTemp.
    if (QDir::isAbsolutePath(runtimeFolder) && ::lstat(native.constData(), &info) == 0 &&
        privateFolderRefusal(info).isEmpty() && ::access(native.constData(), W_OK | X_OK) == 0)
        return {QDir::cleanPath(runtimeFolder), {}};
    return PrivateTemporaryFolder(systemTemp);
}

QString ForeignEntryRefusal(const QString& path, EntryKind expected) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {}; // nothing there yet: it will be made
    // lstat does not follow links, so a link at path is refused as the wrong kind.
    const bool expectedKind =
        expected == EntryKind::LocalSocket ? S_ISSOCK(info.st_mode) : S_ISREG(info.st_mode);
    if (!expectedKind)
        return S_ISDIR(info.st_mode)                ? QStringLiteral("it is a folder")
               : expected == EntryKind::LocalSocket ? QStringLiteral("it is not a socket")
                                                    : QStringLiteral("it is not a regular file");
    if (info.st_uid != ::getuid())
        return QStringLiteral("it belongs to another user");
    return {};
}

namespace {
// Anyone but this user could put names in it: sticky (as /tmp is), open to the group or to
// others, or another user's.
bool isShared(const struct stat& info) {
    // /tmp with mode 1777 counts as shared through its sticky bit. This user's own folder with
    // mode 0755 does not.
    return (info.st_mode & (S_ISVTX | S_IWGRP | S_IWOTH)) != 0 || info.st_uid != ::getuid();
}
} // namespace

TemporaryFolder ResolveTemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        return PrivateTemporaryFolder(QDir::tempPath());
    const QString path = QDir::cleanPath(temp);
    // stat, unlike the checks on private folders, follows a link at TEMP to what it names. A
    // missing TEMP, or one that is not a folder, is kept as it is.
    TemporaryFolder folder{path, {}};
    struct stat info {};
    // A missing folder stays as named: the runs say what is wrong with it.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        isShared(info))
        folder = PrivateTemporaryFolder(path);
    // Set also when the private folder below a shared TEMP was refused.
    folder.namedByTemp = true;
    return folder;
}

QString StateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base)) // unset or relative: the default, as XDG prescribes
        base = QDir::homePath() + QStringLiteral("/.local/state");
    base = QDir::cleanPath(base);
    const QString folder = QDir(base).filePath(QStringLiteral("tallowick"));
    // Neither creation is checked. mkdir sets 0700 only on a folder it makes, so an existing
    // folder keeps its mode.
    QDir().mkpath(base);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

void RemoveRegularFilesIn(const QString& folder) {
    // O_NOFOLLOW refuses a link as the folder, and O_DIRECTORY refuses anything but a folder. A
    // failed open removes nothing.
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
        ::close(fd);
        return;
    }
    // fdopendir takes over fd, so closedir closes it later. When fdopendir fails, fd is still open
    // and is closed here.
    DIR* entries = ::fdopendir(fd);
    if (entries == nullptr) {
        ::close(fd);
        return;
    }
    // Names are looked at and removed relative to the folder opened, so a folder swapped for a
    // link meanwhile is never reached.
    while (const dirent* entry = ::readdir(entries)) {
        struct stat item {};
        // A link to a regular file is a link here and stays, and "." and ".." are folders and
        // stay. A failed unlink is ignored.
        if (::fstatat(fd, entry->d_name, &item, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(item.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(entries);
}

int FileAttributes(const QString& path) {
    if (path.isEmpty())
        return -1;
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(native.constData(), &link) != 0)
        return -1;
    struct stat target = link;
    const bool isLink = S_ISLNK(link.st_mode);
    if (isLink && ::stat(native.constData(), &target) != 0)
        target = link; // a dangling link: describe the link itself
    int attributes = 0;
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") &&
        name != QLatin1String(".."))
        attributes |= AttrHidden;
    if (S_ISDIR(target.st_mode))
        attributes |= AttrDirectory;
    else if (S_ISREG(target.st_mode))
        attributes |= AttrArchive;
    // Only the owner's write bit counts, even when this user does not own path.
    if ((target.st_mode & S_IWUSR) == 0)
        attributes |= AttrReadOnly;
    if (isLink)
        attributes |= AttrReparsePoint;
    return attributes;
}

bool ProcessIsRunning(qint64 processId) {
    if (processId <= 0)
        return false;
    // Signal 0 only tests the id. EPERM means the process exists but belongs to another user, so
    // it counts as running. Ids of 0 and below are refused, since kill reads them as process
    // groups.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}
