/*
 * Matches names against platform wildcards through a case-insensitive regular expression built
 * once for each pattern.
 */
#include "wildcard.h"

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
