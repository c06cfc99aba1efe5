#pragma once

#include "backup_options.h"
#include "versions.h"

#include <QList>
#include <QString>

// What a restore did.
struct RestoreOutcome {
    QString written;    // where the version was written; empty when nothing was
    QString kept;       // the copy of the original's content made first, where one was needed
    QString problem;    // why nothing was restored; empty when it was
    QString logProblem; // why a history line could not be written
};

// "<stem> (restored yyyy-MM-dd hh-mm-ss).<ext>" for content modified at modified (nanoseconds
// since the epoch, shown in local time), with " (<number>)" after the time from 2 on.
QString RestoredCopyName(const QString& fileName, qint64 modified, int number = 1);

// Writes version, a backup of original, to a new file: beside original under RestoredCopyName
// (the next number where that is taken), or at target when one is given. Never replaces a file.
RestoreOutcome RestoreAsCopy(const BackupVersion& version, const QString& original,
                             const BackupOptions& options, const QString& target = {});

// Writes version over original. The original's current content is kept first as a new
// date-and-time copy in the backup folder (the original's own folder when the backup folder is
// missing), unless one of versions holds it already; when that fails, nothing is restored.
RestoreOutcome RestoreOverOriginal(const BackupVersion& version, const QString& original,
                                   const QList<BackupVersion>& versions,
                                   const BackupOptions& options);

// A read-only copy of version in a folder of its own below the temporary folder, to be opened
// in another program. Throws Failure.
QString ReadOnlyCopy(const BackupVersion& version, const BackupOptions& options);
