#pragma once

#include "backup_folder.h"
#include "backup_options.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Whether a run with options prunes: the limits apply only to stamped backups.
bool LimitsApply(const BackupOptions& options);

// What the limits do at now with the stamped backups of one file, or with the stamped archives.
// Plain names ("<name> Backup.<ext>", "Backup.zip") are never removed and do not count. The
// newest is never removed: newest names the copy just made, else it is the newest by stamp.
// A stamp after now (the clock went back) is kept and counts as newest; one more than a day
// after now stops all removal of these backups this time.
struct PruneChoice {
    QList<NamedBackup> remove;
    bool farFuture = false;
};
PruneChoice ChooseRemovals(const QList<NamedBackup>& backups, const QString& newest,
                           const CopyLimits& limits, const QDateTime& now);

// Removes the backup at path while it is still a regular file: Gone when it no longer is one
// (removed by someone else, or a link or a folder put in its place). Throws Failure when it
// cannot be removed.
enum class BackupRemoval { Removed, Gone };
BackupRemoval RemoveBackup(const QString& path);

// A chosen backup that could not be removed, and why; it is still there.
struct NotRemoved {
    QString name;
    QString reason;
    bool operator==(const NotRemoved&) const = default;
};

// What removing the chosen backups from a folder did.
struct PruneOutcome {
    QStringList removed; // names
    QStringList gone;    // names no longer of a regular file when their turn came
    QList<NotRemoved> failures;
    bool farFuture = false;
};
// Removes what ChooseRemovals names, each only while it is still a regular file of that name;
// one that is gone already is no failure.
PruneOutcome PruneBackups(const BackupFolder& folder, const QList<NamedBackup>& backups,
                          const QString& newest, const CopyLimits& limits, const QDateTime& now);

// The listed files as pruning looks at them.
struct ListedFiles {
    QStringList entries;
    bool oneFolder = false; // all backups go into one folder
    QSet<QString> paths;    // as listed: a listed file is never another's copy
    // With one folder: names of more than one listed file, whose copies cannot be told apart.
    QSet<QString> sharedNames;

    // Whether path (of a backup in folder) is a listed file.
    bool lists(const QString& path) const;
};
ListedFiles ListedFilesOf(const QStringList& entries, bool oneFolder);

// ChooseRemovals over backups in folder, of which a listed file is never one to remove.
PruneChoice ChooseRemovalsAmong(const BackupFolder& folder, QList<NamedBackup> backups,
                                const QString& newest, const ListedFiles& listed,
                                const CopyLimits& limits, const QDateTime& now);

// What the limits in options would delete at now from the backups there are: how many copies
// of how many listed files (in zip mode: how many stamped archives, and no files), by the rule
// the runs apply. A folder that cannot be read counts nothing.
struct RemovalForecast {
    int backups = 0;
    int files = 0;
};
RemovalForecast ForecastRemovals(const BackupOptions& options, const QDateTime& now);
