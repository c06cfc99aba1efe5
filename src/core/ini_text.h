#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The settings file's INI text, edited in place: storing one value then rewrites the file's bytes
// with one line changed, where QSettings would decode, encode and write every value of a file
// that may be large. Each function answers only where the text is plainly in the form QSettings
// itself writes, so that QSettings reads the result exactly as intended; elsewhere it answers
// nothing, and QSettings makes the write.

// The line "key=value", without its end, that QSettings writes for a text value of a key of
// the top level of a section.
std::optional<QByteArray> IniValueLine(const QString& key, const QString& text);

// iniText with the line of key in section replaced by line (from IniValueLine), or line added
// after the section's last value when it has none for key.
std::optional<QByteArray> WithIniValueLine(const QByteArray& iniText, const QString& section,
                                           const QString& key, const QByteArray& line);
