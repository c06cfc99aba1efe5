#pragma once

#include "backup_options.h"

#include <QString>

// The history log's lines of runs and restores, in English like every line of the log, each
// ending in the time now as the run writes it. The viewer's "Problems only" looks for the
// words of the failing ones.
namespace RunLine {
QString Saved(const QString& name, const QString& now);
QString NotBackedUp(const QString& name, const QString& now, const QString& reason);
// An archive that was not made, or made without some member.
QString NotCreated(const QString& archive, const QString& now, const QString& reason);
QString CreatedWithWarnings(const QString& archive, const QString& now, const QString& warning);
QString Restored(const QString& name, const QString& backup, const QString& now);
// "<name> was deleted at <now> (keeping 5 copies / 30 days)".
QString Deleted(const QString& name, const QString& now, const CopyLimits& limits);
QString NotDeleted(const QString& name, const QString& now, const QString& reason);
} // namespace RunLine
