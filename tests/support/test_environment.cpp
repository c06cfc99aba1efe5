/*
 * Builds a throwaway root folder under the system temp path, points HOME, XDG_CONFIG_HOME and TEMP
 * into it, and gives paths into it along with helpers for settings and files. setUp must come
 * before root() or any path helper, since they read g_root. tearDown deletes the folder and
 * everything in it.
 */
#include "support/test_environment.h"

#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
// QTemporaryDir removes its folder and contents when destroyed, which tearDown's reset triggers.
std::unique_ptr<QTemporaryDir> g_root;
}

namespace TestEnvironment {
void setUp() {
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so every run gets its own
    // folder.
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                             QStringLiteral("/tallowick-test-XXXXXX"));
    const QString base = g_root->path();
    QDir().mkpath(base + QStringLiteral("/home"));
    QDir().mkpath(base + QStringLiteral("/config"));
    QDir().mkpath(base + QStringLiteral("/temp"));
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("TEMP", QFile::encodeName(base + QStringLiteral("/temp")));
}

void tearDown() {
    g_root.reset();
}

QString root() {
    return g_root->path();
}

QString configFolder() {
    return root() + QStringLiteral("/config");
}

QString tempFolder() {
    return root() + QStringLiteral("/temp");
}

QString settingsFile() {
    // The same path QSettings uses for the organization and application names given in
    // resetSettings, placed under XDG_CONFIG_HOME as set by setUp.
    return configFolder() + QStringLiteral("/Quennel/Tallowick.conf");
}

void resetSettings() {
    QSettings settings(QStringLiteral("Quennel"), QStringLiteral("Tallowick"));
    settings.clear();
    settings.sync();
}

void writeSettingsFile(const QByteArray& contents) {
    // The stored keys are cleared first, and then the file is overwritten with the raw text.
    resetSettings();
    writeFile(settingsFile(), contents);
}

void storeSettings(const QList<QPair<QString, QString>>& stored) {
    SettingsStore store;
    for (const auto& [key, value] : stored)
        store.write(key, value);
}
} // namespace TestEnvironment

void writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from writeFile only. The calling test keeps running, marked failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
