#include "work_folder.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <QFile>

#include <sys/stat.h>
#endif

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

FileState StateOf(const QString& path) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const auto nsecs = [](const QDateTime& time) { return time.toMSecsSinceEpoch() * 1000000; };
    return {true, info.size(), nsecs(info.lastModified()), nsecs(info.metadataChangeTime())};
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const auto nsecs = [](const struct timespec& time) {
        return static_cast<qint64>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return {true, info.st_size, nsecs(info.st_mtim), nsecs(info.st_ctim)};
#endif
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
