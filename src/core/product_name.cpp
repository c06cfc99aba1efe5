/*
 * Derives and keeps the process-wide message-box title from the product name. The name itself
 * serves until SetApplicationTitle has run.
 */
#include "product_name.h"

namespace {
QString g_applicationTitle;
}

QString TitleFromProductName(const QString& productName) {
    QString title = productName;
    qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return title;
    // "Tallowick Backup Tool" is cut once to "Tallowick Backup".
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
