/*
 * Helpers that drop the last word from a phrase and strip characters from a text meant as a file
 * name.
 */
#include "text_routines.h"

QString DropTrailingWord(const QString& text, const QString& word) {
    const qsizetype lastSpace = text.lastIndexOf(QLatin1Char(' '));
    if (lastSpace < 0)
        return text;
    // Example: text "Back up now" with word "now" has its last space at 7, giving " now", which
    // matches once trimmed, so "Back up" is returned.
    if (word.isEmpty() || text.mid(lastSpace).trimmed() == word)
        return text.left(lastSpace).trimmed();
    return text;
}

QString StripFileNameChars(const QString& text) {
    static const QString kRemoved = QStringLiteral("$/\\*:?<>|#' .,\"()-+=%;}{\t");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!kRemoved.contains(c))
            result.append(c);
    }
    return result;
}
