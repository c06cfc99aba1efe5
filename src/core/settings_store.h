#pragma once

#include <QString>

#include <memory>

class QSettings;

// The per-user store of named text values: organisation "Quennel", application "Tallowick",
// every key in the group "Tallowick". Each write reaches the disk at once or throws Failure.
class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored text when the key exists (an empty value stays empty), else the default.
    QString read(const QString& key, const QString& defaultValue = {}) const;
    void write(const QString& key, const QString& text);
    bool contains(const QString& key) const;

    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

// The 16-bit whole-number conversion used for the numeric keys; throws Failure on a text that
// is not a number or lies outside -32768..32767.
qint16 toWholeNumber(const QString& text);
