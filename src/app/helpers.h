#pragma once

#include <QRegularExpression>
#include <QString>

// True when the file system can give the path's modification time (files and folders alike).
bool FileExists(const QString& path);

// Deletes a file quietly; the last component may be a wildcard pattern ("*.*"). Read-only files
// go too. Never reports.
void ForceDeleteFile(const QString& path);

// Drops the last blank-separated word when it equals word (or word is empty).
QString DropTrailingWord(const QString& text, const QString& word);

// Removes the characters that cannot stand in a file name, and a few more.
QString StripFileNameChars(const QString& text);

// Sets the process-wide title that message boxes without a caption of their own show.
void SetApplicationTitle();
QString ApplicationTitle();

inline const QString kProductName = QStringLiteral("Tallowick");

// The platform's wildcard match on one name: "*" any run, "?" one character, letter case
// ignored, and "*.*" matches every name, with or without a dot.
bool MatchesWildcard(const QString& pattern, const QString& name);

// The same match with the pattern prepared once, for matching many names.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);
    bool matches(const QString& name) const;

private:
    bool m_everyName;
    QRegularExpression m_expression;
};
