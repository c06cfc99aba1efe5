#pragma once

#include "backup/backup_options.h"
#include "core/setting_keys.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class SettingsStore;

// The stored options, typed: the one place that reads, checks and writes them. The window's
// switches, the schedule and the command line ask it for their values and tell it of changes;
// none of them reads or writes these keys itself.
//
// A new option: its key in setting_keys.h; here a member with its getter, its setter, its
// signal, a line in loadStoredValues() that reads it and, when the run uses it, in runOptions();
// then the control that shows it binds to the getter, the setter and the signal.
class StoredOptions : public QObject {
    Q_OBJECT
public:
    // A stored text that cannot be used: the option keeps the value the window shows then.
    struct Problem {
        Setting setting;
        QString description;
    };

    explicit StoredOptions(SettingsStore& settings, QObject* parent = nullptr);

    // Reads every option from the store. Signals nothing: the caller shows what it reads.
    void loadStoredValues();
    // Throws Failure with the problem of setting's stored text, when loadStoredValues() found one.
    void requireUsable(const Setting& setting) const;
    // The problems of the options a backup run uses, in the order the start-up reports them.
    QList<Problem> runProblems() const;
    // The problems of the limits on copies: each reads as no limit, and a run goes ahead.
    QList<Problem> limitProblems() const;

    DestinationChoice destination() const { return m_destination; }
    // As the person gave it; empty when the stored one could not be used.
    QString backupFolder() const { return m_backupFolder; }
    bool zipMode() const { return m_zipMode; }
    bool stamp() const { return m_stamp; }
    StampForm stampForm() const { return m_stampForm; }
    // 1-based row of the interval list, as stored; the schedule checks that the row exists.
    int intervalIndex() const { return m_intervalIndex; }
    // Empty when the stored text is neither truth value: the switch then stays as designed.
    std::optional<bool> autoBackup() const { return m_autoBackup; }
    bool startAtLogOn() const { return m_startAtLogOn; }
    bool startInTray() const { return m_startInTray; }
    bool watchChanges() const { return m_watchChanges; }
    // What the last run that reached the backup folder found of it (a run's MountRecord).
    QString mountRecord() const { return m_mountRecord; }
    // The limits on stamped copies; a stored value that cannot be used reads as no limit.
    CopyLimits copyLimits() const { return m_copyLimits; }
    static constexpr int kMostCopies = 9999;
    static constexpr int kMostDays = 3650;

    // Each setter stores the value at once, also when it is the one in use, and signals when
    // it changed. When the store cannot be written it throws Failure; the value is in use all
    // the same, as the control shows it.
    void setDestination(DestinationChoice choice);
    void setBackupFolder(const QString& folder);
    // Zip mode packs into the backup folder: switching it on also chooses that folder.
    void setZipMode(bool on);
    void setStamp(bool on);
    void setStampForm(StampForm form);
    void setIntervalIndex(int index);
    void setAutoBackup(bool on);
    void setStartAtLogOn(bool on);
    void setStartInTray(bool on);
    void setWatchChanges(bool on);
    void setMountRecord(const QString& record);
    void setCopyLimits(const CopyLimits& limits);

    // The run's choices as they stand; the caller adds the list and the run's surroundings.
    BackupOptions runOptions() const;

Q_SIGNALS:
    void destinationChanged(DestinationChoice choice);
    void backupFolderChanged(const QString& folder);
    void zipModeChanged(bool on);
    void stampChanged(bool on);
    void stampFormChanged(StampForm form);
    void intervalIndexChanged(int index);
    void autoBackupChanged(bool on);
    void startAtLogOnChanged(bool on);
    void startInTrayChanged(bool on);
    void watchChangesChanged(bool on);
    void mountRecordChanged(const QString& record);
    void copyLimitsChanged(const CopyLimits& limits);

private:
    // Sets member to value and stores text under setting; emits changed(value) when it moved.
    template <typename T, typename Signal>
    void update(T& member, const T& value, const Setting& setting, const QString& text,
                Signal changed);
    void noteProblem(const Setting& setting, const QString& description);

    SettingsStore& m_settings;
    QHash<QString, QString> m_problems; // by key
    DestinationChoice m_destination = DestinationChoice::FileFolder;
    QString m_backupFolder;
    bool m_zipMode = false;
    bool m_stamp = true;
    StampForm m_stampForm = StampForm::DateAndTime;
    int m_intervalIndex = 0;
    std::optional<bool> m_autoBackup = true;
    bool m_startAtLogOn = false;
    bool m_startInTray = false;
    bool m_watchChanges = false;
    QString m_mountRecord;
    CopyLimits m_copyLimits;
};
