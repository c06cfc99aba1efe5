/*
 * Reads the stored settings into run options and the stored list into their entries, loading the
 * list through BackupListModel as the window does. Only the first run problem is thrown; the limit
 * problems become notices only when the caller passes a list for them.
 */
#include "stored_run_options.h"

#include "backup_list/backup_list_model.h"
#include "core/failure.h"
#include "core/settings_store.h"
#include "options/stored_options.h"

#include <QCoreApplication>

BackupOptions StoredRunOptions(SettingsStore& settings, QStringList* notices) {
    StoredOptions stored(settings);
    stored.loadStoredValues();
    if (const QList<StoredOptions::Problem> problems = stored.runProblems(); !problems.isEmpty()) {
        const StoredOptions::Problem& problem = problems.first();
        // The folder's problem names it; a number's says only what is wrong with it.
        if (problem.setting.key == Settings::Path.key)
            throw Failure(problem.description);
        throw Failure(QCoreApplication::translate("StoredRunOptions",
                                                  "The stored setting \"%1\" cannot be used: %2")
                          .arg(problem.setting.key, problem.description));
    }
    // Without a notices list those problems go unreported and the run keeps the defaults they read
    // as.
    if (notices) {
        for (const StoredOptions::Problem& problem : stored.limitProblems())
            notices->append(problem.description);
    }
    BackupOptions options = stored.runOptions();
    BackupListModel list;
    LoadBackupList(list, settings.read(Settings::Files));
    options.entries = list.entries();
    return options;
}
