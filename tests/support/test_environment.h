#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The process-wide test environment: HOME, XDG_CONFIG_HOME and TEMP point into one fresh
// folder, so the real settings file and temporary files of the tests never touch the user's.
namespace TestEnvironment {
void setUp();
void tearDown();
QString root();
QString configFolder();
QString tempFolder();
// The real settings file the program uses.
QString settingsFile();
// Empties the settings store between tests.
void resetSettings();
// Replaces the settings file with raw INI text, as a user or another program might leave it.
void writeSettingsFile(const QByteArray& contents);
// Stores key and value pairs through the program's own store, as an earlier run would have.
void storeSettings(const QList<QPair<QString, QString>>& stored);
} // namespace TestEnvironment

// Writes bytes to a file, creating its folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& contents);
QByteArray readFile(const QString& path);
