#include "copy_limits.h"

#include "core/failure.h"
#include "file_copy.h"

#include <QFile>
#include <QStringBuilder>

#include <algorithm>

namespace {
bool isOlderThan(const NameStamp& stamp, int days, const QDateTime& now) {
    // A date-only copy was replaced all through its day: its age runs from the day's end.
    if (stamp.form == StampForm::DateOnly)
        return stamp.date.daysTo(now.date()) > days;
    return stamp.made().addDays(days) < now;
}

enum class Removal { Removed, Gone, NotRegular };

Removal removeRegularFile(const QString& path) {
    const FileState state = OwnStateOf(path);
    if (!state.exists)
        return Removal::Gone;
    // A link or a folder put in its place is nothing the program named.
    if (!state.regular)
        return Removal::NotRegular;
    QFile file(path);
    if (file.remove())
        return Removal::Removed;
    if (!OwnStateOf(path).exists)
        return Removal::Gone;
    throw Failure(file.errorString());
}

QString countOf(int n, const char* one, const char* many) {
    return QString::number(n) % u' ' % QLatin1String(n == 1 ? one : many);
}
} // namespace

PruneChoice ChooseRemovals(const QList<NamedBackup>& backups, const QString& newest,
                           const CopyLimits& limits, const QDateTime& now) {
    PruneChoice choice;
    if (!limits.any())
        return choice;
    const QDateTime farAhead = now.addDays(1);
    QList<NamedBackup> stamped;
    stamped.reserve(backups.size());
    for (const NamedBackup& backup : backups) {
        if (backup.stamp.form == StampForm::None)
            continue;
        const QDateTime made = backup.stamp.made();
        if (made > farAhead) {
            choice.farFuture = true;
            return choice;
        }
        stamped.append(backup);
    }
    // Newest first: stamps after now, then the copy just made, then the rest by stamp.
    const auto rank = [&](const NamedBackup& backup) {
        if (backup.stamp.made() > now)
            return 0;
        return backup.name == newest ? 1 : 2;
    };
    std::sort(stamped.begin(), stamped.end(), [&](const NamedBackup& a, const NamedBackup& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (a.stamp != b.stamp)
            return a.stamp.newerThan(b.stamp);
        return a.name < b.name;
    });
    for (qsizetype i = 1; i < stamped.size(); ++i) {
        const NamedBackup& backup = stamped.at(i);
        if (rank(backup) < 2)
            continue;
        if ((limits.copies > 0 && i >= limits.copies) ||
            (limits.days > 0 && isOlderThan(backup.stamp, limits.days, now)))
            choice.remove.append(backup);
    }
    return choice;
}

PruneOutcome PruneBackups(const BackupFolder& folder, const QList<NamedBackup>& backups,
                          const QString& newest, const CopyLimits& limits, const QDateTime& now) {
    PruneOutcome outcome;
    const PruneChoice choice = ChooseRemovals(backups, newest, limits, now);
    outcome.farFuture = choice.farFuture;
    for (const NamedBackup& backup : choice.remove) {
        try {
            if (removeRegularFile(folder.pathOf(backup)) == Removal::Removed)
                outcome.removed.append(backup.name);
            else
                outcome.gone.append(backup.name);
        } catch (const Failure& failure) {
            outcome.failures.append(NotRemoved{backup.name, failure.description()});
        }
    }
    return outcome;
}

QString RemovalLine(const QString& name, const QString& now, const CopyLimits& limits) {
    QStringList kept;
    if (limits.copies > 0)
        kept.append(countOf(limits.copies, "copy", "copies"));
    if (limits.days > 0)
        kept.append(countOf(limits.days, "day", "days"));
    return name % QStringLiteral(" was deleted at ") % now % QStringLiteral(" (keeping ") %
           kept.join(QStringLiteral(" / ")) % u')';
}
