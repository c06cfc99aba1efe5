#pragma once

#include <QString>

// Drops the last blank-separated word when it equals word (or word is empty).
QString DropTrailingWord(const QString& text, const QString& word);

// Removes the characters that cannot stand in a file name, and a few more.
QString StripFileNameChars(const QString& text);
