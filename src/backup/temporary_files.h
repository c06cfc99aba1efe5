#pragma once

#include <QString>
#include <QStringList>

// A run writes each new file under a temporary name in the folder it finally goes to, and
// renames it into place once it is complete. The names carry the writer's process id, so a
// later run can tell the leftovers of a killed run from the files of a run still working.

// folder + "/.tallowick-tmp-<process id>-<random>" + suffix.
QString NewTemporaryPath(const QString& folder, const QString& suffix = {});

// True for a name that NewTemporaryPath forms.
bool IsTemporaryName(const QString& fileName);

// Removes the temporary files in folder whose process no longer runs.
void RemoveLeftoverTemporaries(const QString& folder);
// The same over names, the temporary names a read of folder found.
void RemoveLeftoverTemporaries(const QString& folder, const QStringList& names);
