/*
 * Tells whether a path exists by whether it has a modification time, and deletes files quietly.
 * Deletion takes either one named file or every file in the folder whose name matches a wildcard
 * last component. A read-only file is retried once after the owner is given write permission.
 */
#include "file_helpers.h"

#include "wildcard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).lastModified().isValid();
}

namespace {
void removeForced(const QString& path) {
    if (QFile::remove(path))
        return;
    // A read-only file: give the owner write permission, then try once more.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}
} // namespace

void ForceDeleteFile(const QString& path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString pattern = info.fileName();
    // Without '*' or '?' the name is taken literally, and a folder of that name is left alone.
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) {
        if (info.isFile() || info.isSymLink())
            removeForced(path);
        return;
    }
    const QDir folder = info.dir();
    // Hidden and system files are listed too, so "*.*" also takes them; folders are never listed
    // and so never matched.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const WildcardPattern matcher(pattern);
    for (const QString& name : names) {
        if (matcher.matches(name))
            removeForced(folder.filePath(name));
    }
}
