#include "work_folder.h"

#include "core/platform.h"

#include <QDir>
#include <QLockFile>

QString ZipWorkFolder(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("temp_rodevazidu"));
}

QString ArchiveListFile(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("list.txt"));
}

QString WorkFolderLockPath(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("temp_rodevazidu.lock"));
}

QString KeptMembersFolder(const QString& temporaryFolder) {
    return QDir(temporaryFolder).filePath(QStringLiteral("temp_rodevazidu.kept"));
}

namespace {
QString safeName(const QString& name) {
    QString result = name;
    for (QChar& c : result) {
        if (c == u'*' || c == u'?' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    for (qsizetype i = 0; i < result.size() && result[i] == u' '; ++i)
        result[i] = u'_';
    for (qsizetype i = result.size() - 1; i >= 0 && (result[i] == u' ' || result[i] == u'.'); --i)
        result[i] = u'_';
    return result;
}

QString numbered(const QString& name, int n) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return name + QStringLiteral("_") + QString::number(n);
    return name.left(dot) + QStringLiteral("_") + QString::number(n) + name.mid(dot);
}
} // namespace

QString UniqueNameTable::add(const QString& fileName) {
    QString name = safeName(fileName);
    for (int n = 1; m_taken.contains(name.toCaseFolded()); ++n)
        name = numbered(name, n);
    m_taken.insert(name.toCaseFolded());
    return name;
}

void CleanUpWorkFolder(const QString& temporaryFolder) {
    if (temporaryFolder.isEmpty())
        return;
    QLockFile lock(WorkFolderLockPath(temporaryFolder));
    lock.setStaleLockTime(0); // a lock is stale only when its process is gone
    if (lock.tryLock(0))
        RemoveRegularFilesIn(ZipWorkFolder(temporaryFolder));
}
