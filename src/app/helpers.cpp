/*
 * Small file and text helpers. Wildcard matching prepares its expression once per WildcardPattern
 * and short-cuts the every-name patterns. ForceDeleteFile removes one file, or every file in a
 * folder whose name matches a wildcard last component, retrying each once after granting the owner
 * write permission. The title helpers keep a shortened product name in a file-local global that
 * ApplicationTitle reads.
 */
#include "helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString g_applicationTitle;
}

bool FileExists(const QString& path) {
    // A path that does not exist gives an invalid modification time.
    return !path.isEmpty() && QFileInfo(path).lastModified().isValid();
}

bool MatchesWildcard(const QString& pattern, const QString& name) {
    return WildcardPattern(pattern).matches(name);
}

WildcardPattern::WildcardPattern(const QString& pattern)
    : m_everyName(pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
    if (!m_everyName)
        m_expression = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
}

bool WildcardPattern::matches(const QString& name) const {
    return m_everyName || m_expression.match(name).hasMatch();
}

namespace {
void removeForced(const QString& path) {
    if (QFile::remove(path))
        return;
    // A read-only file: give the owner write permission, then try once more.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    // A second failure is ignored.
    QFile::remove(path);
}
} // namespace

void ForceDeleteFile(const QString& path) {
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString pattern = info.fileName();
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) {
        // Without a wildcard, folders are left alone; only a file or a symbolic link is removed.
        if (info.isFile() || info.isSymLink())
            removeForced(path);
        return;
    }
    const QDir folder = info.dir();
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (MatchesWildcard(pattern, name))
            removeForced(folder.filePath(name));
    }
}

QString DropTrailingWord(const QString& text, const QString& word) {
    // Example: ("Backup copy", "copy") finds the blank at 6, " copy" trims to "copy", giving
    // "Backup"; a text with no blank is returned unchanged.
    const qsizetype lastSpace = text.lastIndexOf(QLatin1Char(' '));
    if (lastSpace < 0)
        return text;
    if (word.isEmpty() || text.mid(lastSpace).trimmed() == word)
        return text.left(lastSpace).trimmed();
    return text;
}

QString StripFileNameChars(const QString& text) {
    // Blanks, tabs, dots, commas and brackets go as well as the characters file systems reject.
    static const QString kRemoved = QStringLiteral("$/\\*:?<>|#' .,\"()-+=%;}{\t");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!kRemoved.contains(c))
            result.append(c);
    }
    return result;
}

void SetApplicationTitle() {
    // Cut before the last blank while the title is longer than 40 characters; a one-word name
    // has no blank to cut at and stands as it is.
    QString title = kProductName;
    qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
    // The last word is always dropped once when there is a blank, even for a short name.
    if (blank >= 0) {
        title = title.left(blank);
        while (title.size() > 40 && (blank = title.lastIndexOf(QLatin1Char(' '))) >= 0)
            title = title.left(blank);
    }
    g_applicationTitle = title;
}

QString ApplicationTitle() {
    // Before SetApplicationTitle has run, the product name stands in full.
    return g_applicationTitle.isEmpty() ? kProductName : g_applicationTitle;
}
