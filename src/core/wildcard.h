#pragma once

#include <QRegularExpression>
#include <QString>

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
