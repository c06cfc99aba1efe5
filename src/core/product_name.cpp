#include "product_name.h"

namespace {
QString g_applicationTitle;
}

QString DropTrailingWord(const QString& text, const QString& word) {
    const qsizetype lastSpace = text.lastIndexOf(QLatin1Char(' '));
    if (lastSpace < 0)
        return text;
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

QString TitleFromProductName(const QString& productName) {
    QString title = productName;
    qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return title;
    title = title.left(blank);
    while (title.size() > 40 && (blank = title.lastIndexOf(QLatin1Char(' '))) >= 0)
        title = title.left(blank);
    return title;
}

void SetApplicationTitle() {
    g_applicationTitle = TitleFromProductName(kProductName);
}

QString ApplicationTitle() {
    return g_applicationTitle.isEmpty() ? kProductName : g_applicationTitle;
}
