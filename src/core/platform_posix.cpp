#include "platform.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString SystemErrorText(unsigned long code) {
    return QString::fromLocal8Bit(std::strerror(static_cast<int>(code)));
}

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

TemporaryFolder PrivateTemporaryFolder(const QString& systemTemp) {
    const QString path = QDir(systemTemp).filePath(QStringLiteral("tallowick-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {{},
                QStringLiteral("The temporary folder %1 cannot be created: %2")
                    .arg(path, SystemErrorText(errno))};
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return {{},
                QStringLiteral("The temporary folder %1 cannot be used: %2")
                    .arg(path, SystemErrorText(errno))};
    QString refusal;
    if (S_ISLNK(info.st_mode))
        refusal = QStringLiteral("it is a symbolic link");
    else if (!S_ISDIR(info.st_mode))
        refusal = QStringLiteral("it is not a folder");
    else if (info.st_uid != ::getuid())
        refusal = QStringLiteral("it belongs to another user");
    else if ((info.st_mode & 077) != 0)
        refusal = QStringLiteral("other users can open it");
    if (!refusal.isEmpty())
        return {
            {},
            QStringLiteral("The temporary folder %1 is not safe to use: %2.").arg(path, refusal)};
    return {path, {}};
}

TemporaryFolder ResolveTemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    if (!temp.isEmpty()) {
        QString path = QDir::cleanPath(temp);
        return {path, {}};
    }
    return PrivateTemporaryFolder(QDir::tempPath());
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
    if ((target.st_mode & S_IWUSR) == 0)
        attributes |= AttrReadOnly;
    if (isLink)
        attributes |= AttrReparsePoint;
    return attributes;
}
