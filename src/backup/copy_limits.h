#pragma once

#include "backup_folder.h"
#include "backup_options.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

// The history line of a removal: "<name> was deleted at <now> (keeping 5 copies / 30 days)".
QString RemovalLine(const QString& name, const QString& now, const CopyLimits& limits);
