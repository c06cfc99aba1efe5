#pragma once

#include "backup_options.h"
#include "run_observer.h"

// One backup run over options.entries: per-file copies, or one zip archive. Synchronous, usable
// from any thread; it reads nothing but options and writes the backups, the work files and
// the history log. A run whose backup folder is not present (BackupFolderAbsent) writes
// nothing and says so in its summary.
RunSummary SaveAll(const BackupOptions& options, RunObserver& observer);

// What the status line says while the backup folder is not present.
QString BackupFolderWaitingText(const QString& folder);
