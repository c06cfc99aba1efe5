#pragma once

#include "setting_keys.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <memory>

class QSettings;

// The per-user store of named text values: organisation "Quennel", application "Tallowick",
// every key in the group "Tallowick". Each write reaches the disk at once or throws Failure.
// Only a value that changed is written; in a settings file as QSettings writes it, its one line
// is replaced in the file's text, so that a large file does not hold up each store.
//
// A settings file that cannot be parsed is never rewritten before a copy of it is kept aside;
// one that cannot be read at all, or not kept aside, is left as it is and the store holds this
// session's changes in memory only. startUpProblem() then says which of these happened.
class SettingsStore {
    Q_DECLARE_TR_FUNCTIONS(SettingsStore)

public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored text when the key exists (an empty value stays empty), else the default.
    QString read(const QString& key, const QString& defaultValue = {}) const;
    void write(const QString& key, const QString& text);
    bool contains(const QString& key) const;

    // The same for one of the program's settings, with its default from the table.
    QString read(const Setting& setting) const { return read(setting.key, setting.defaultValue); }
    QString read(const Setting& setting, const QString& defaultValue) const {
        return read(setting.key, defaultValue);
    }
    void write(const Setting& setting, const QString& text) { write(setting.key, text); }
    bool contains(const Setting& setting) const { return contains(setting.key); }

    QString fileName() const;
    // What opening the store did to an unreadable settings file, for the person; empty when
    // the file was fine.
    QString startUpProblem() const { return m_startUpProblem; }

private:
    // The file's size and times, to tell whether it changed since.
    struct FileStamp {
        qint64 size = -1; // -1: not known
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& file);

    void keepUnparsedFile();
    void holdInMemory(const QString& problem);
    // Has QSettings read the file again when someone else changed it; true when it did.
    bool pickUpChanges() const;
    // Replaces or adds the value's line in the file's text; false when the text is not plainly
    // as QSettings writes it, or changed meanwhile, and QSettings must write it.
    bool writeInPlace(const QString& key, const QString& text);

    std::unique_ptr<QSettings> m_settings;
    // The file as this store last read or wrote it, and the values it wrote in place since
    // QSettings last read the file.
    mutable FileStamp m_known;
    mutable QHash<QString, QString> m_writtenInPlace;
    QString m_startUpProblem;
    // Set when the file must be left as it is: writes go to m_unsaved instead.
    bool m_inMemoryOnly = false;
    QHash<QString, QString> m_unsaved;
};

// The 16-bit whole-number conversion used for the numeric keys; throws Failure on a text that
// is not a number or lies outside -32768..32767.
qint16 toWholeNumber(const QString& text);
