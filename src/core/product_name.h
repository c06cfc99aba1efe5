#pragma once

#include <QString>

inline const QString kProductName = QStringLiteral("Tallowick");

// Drops the last blank-separated word when it equals word (or word is empty).
QString DropTrailingWord(const QString& text, const QString& word);

// Removes the characters that cannot stand in a file name, and a few more.
QString StripFileNameChars(const QString& text);

// The title for message boxes without a caption of their own, made from productName: cut once
// before its last blank, then again while longer than 40 characters. A one-word name has no
// blank to cut at and stands as it is.
QString TitleFromProductName(const QString& productName);

// Sets the process-wide title from kProductName, once at start-up.
void SetApplicationTitle();
QString ApplicationTitle();
