/*
 * Tidies runs of separators in paths of either style and tests paths with stat. It also takes a
 * path's last component, its extension or a trailing separator, working on the text alone.
 */
#include "path_routines.h"

#include <QFile>

#include <sys/stat.h>

namespace {
QString collapsePairs(QStringView text, QChar separator) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        // Only pairs merge, so three separators in a row become two, and four become two.
        if (text[i] == separator && i + 1 < text.size() && text[i + 1] == separator)
            ++i; // the pair becomes one; what follows is not rescanned against it
    }
    return result;
}

QString collapseRuns(QStringView text, QChar separator) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == separator && !result.isEmpty() && result.back() == separator)
            continue;
        result.append(c);
    }
    return result;
}

bool statPath(const QString& path, struct stat& info) {
    if (path.isEmpty())
        return false;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}
} // namespace

QString NormalizeBackslashes(const QString& path, PathStyle style) {
    const QChar separator = separatorOf(style);
    if (style == PathStyle::Posix)
        return collapseRuns(path, separator);
    if (!path.startsWith(separator))
        return collapsePairs(path, separator);
    qsizetype k = 1;
    while (k < path.size() && path[k] == separator)
        ++k;
    // A leading run of any length becomes exactly two separators, and the rest is collapsed in
    // pairs; for example, three leading separators before "a" give two before "a".
    return QString(2, separator) + collapsePairs(QStringView(path).mid(k), separator);
}

bool IsFolder(const QString& path) {
    struct stat info {};
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

bool IsExistingFile(const QString& path) {
    struct stat info {};
    return statPath(path, info) && S_ISREG(info.st_mode);
}

namespace {
QString afterLast(const QString& text, QChar mark) {
    const qsizetype at = text.lastIndexOf(mark);
    // Without the mark the whole text is returned, so a name with no dot is its own extension.
    return at < 0 ? text : text.mid(at + 1);
}
} // namespace

QString FileNameOf(const QString& path, PathStyle style) {
    return afterLast(path, separatorOf(style));
}

QString ExtensionOf(const QString& path) {
    return afterLast(path, u'.');
}

QString EnsureTrailingSeparator(const QString& folder, PathStyle style) {
    const QChar separator = separatorOf(style);
    if (folder.isEmpty() || folder.endsWith(separator))
        return folder;
    return folder + separator;
}
