#pragma once

#include <QString>

inline const QString kProductName = QStringLiteral("Tallowick");

// The title for message boxes without a caption of their own, made from productName: cut once
// before its last blank, then again while longer than 40 characters. A one-word name has no
// blank to cut at and stands as it is.
QString TitleFromProductName(const QString& productName);

// Sets the process-wide title from kProductName, once at start-up.
void SetApplicationTitle();
QString ApplicationTitle();
