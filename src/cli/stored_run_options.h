#pragma once

#include "backup/backup_options.h"

#include <QStringList>

class SettingsStore;

// The options of a backup run as the stored settings give them, read by the same stored
// options the window restores its controls from: the list, the destination choice and folder,
// the zip and stamp choices, and what the last run found of the backup folder. The caller adds
// the temporary folder, the program folder, the history log and the locale of the running
// program. Throws Failure naming the setting when a stored value cannot be used; notices gets
// the problems of stored values that read as a safe default, with which the run goes ahead.
BackupOptions StoredRunOptions(SettingsStore& settings, QStringList* notices = nullptr);
