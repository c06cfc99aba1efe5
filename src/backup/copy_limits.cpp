/*
 * Decides which stamped backups the copy and day limits remove, and removes them, for a run
 * (PruneBackups) or as a count beforehand (ForecastRemovals). Times are compared as wall-clock
 * Julian day plus milliseconds, the way stamps are written. ChooseRemovals ranks the stamped
 * backups and keeps the newest and any stamped after now. ChooseRemovalsAmong first takes out
 * backups that are listed files themselves. RemoveBackup deletes only a regular file and tells one
 * already gone apart from a failure.
 */
#include "copy_limits.h"

#include "core/failure.h"
#include "core/path_routines.h"
#include "file_copy.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <optional>
#include <vector>

bool LimitsApply(const BackupOptions& options) {
    return options.stamp && options.stampForm != StampForm::None && options.limits.any() &&
           options.destination != DestinationChoice::None;
}

namespace {
// A time as a clock on the wall shows it, as stamps are written: no time zone to look up for
// each of thousands of copies, and a day is a calendar day whatever the clocks did in it.
struct WallTime {
    qint64 day = 0; // Julian day
    int msecs = 0;

    WallTime plusDays(qint64 days) const { return {day + days, msecs}; }
    auto operator<=>(const WallTime&) const = default;
};

WallTime wallTimeOf(const QDateTime& time) {
    return {time.date().toJulianDay(), time.time().msecsSinceStartOfDay()};
}

WallTime madeAt(const NameStamp& stamp) {
    // A DateOnly stamp has no time, so it counts from the start of its day.
    return {stamp.date.toJulianDay(), stamp.time.isValid() ? stamp.time.msecsSinceStartOfDay() : 0};
}

bool isOlderThan(const NameStamp& stamp, int days, const WallTime& now) {
    // A date-only copy was replaced all through its day: its age runs from the day's end.
    if (stamp.form == StampForm::DateOnly)
        return now.day - stamp.date.toJulianDay() > days;
    return madeAt(stamp).plusDays(days) < now;
}

} // namespace

BackupRemoval RemoveBackup(const QString& path) {
    const FileState state = OwnStateOf(path);
    // A link or a folder put in its place is nothing the program named.
    if (!state.regular)
        return BackupRemoval::Gone;
    QFile file(path);
    if (file.remove())
        return BackupRemoval::Removed;
    // A remove that fails because the file has vanished meanwhile counts as Gone; only a file
    // still present makes the error a Failure.
    if (!OwnStateOf(path).exists)
        return BackupRemoval::Gone;
    throw Failure(file.errorString());
}

PruneChoice ChooseRemovals(const QList<NamedBackup>& backups, const QString& newest,
                           const CopyLimits& limits, const QDateTime& now) {
    PruneChoice choice;
    if (!limits.any())
        return choice;
    const WallTime wallNow = wallTimeOf(now);
    // A stamp more than a day after now ends the choice at once, with farFuture set and an empty
    // remove list, so nothing of this set is removed.
    const WallTime farAhead = wallNow.plusDays(1);
    // Newest first: stamps after now, then the copy just made, then the rest by stamp.
    struct Ranked {
        const NamedBackup* backup;
        int rank;
    };
    std::vector<Ranked> stamped;
    stamped.reserve(backups.size());
    for (const NamedBackup& backup : backups) {
        if (backup.stamp.form == StampForm::None)
            continue;
        const WallTime made = madeAt(backup.stamp);
        if (made > farAhead) {
            choice.farFuture = true;
            return choice;
        }
        // Rank 0: stamped after now; rank 1: the copy just made; rank 2: the rest. Sorting by
        // rank, then newest stamp, then name gives one fixed order even for equal stamps.
        stamped.push_back({&backup, made > wallNow ? 0 : backup.name == newest ? 1 : 2});
    }
    std::sort(stamped.begin(), stamped.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.backup->stamp != b.backup->stamp)
            return a.backup->stamp.newerThan(b.backup->stamp);
        return a.backup->name < b.backup->name;
    });
    // Starting at 1 always keeps the first in the order. Position i counts every copy before it,
    // the kept ones included: with copies 3, rank-2 copies at positions 3 and on are removed. With
    // days set, a rank-2 copy past the limit goes even within the count.
    for (std::size_t i = 1; i < stamped.size(); ++i) {
        const NamedBackup& backup = *stamped[i].backup;
        if (stamped[i].rank < 2)
            continue;
        if ((limits.copies > 0 && i >= static_cast<std::size_t>(limits.copies)) ||
            (limits.days > 0 && isOlderThan(backup.stamp, limits.days, wallNow)))
            choice.remove.append(backup);
    }
    return choice;
}

PruneOutcome PruneBackups(const BackupFolder& folder, const QList<NamedBackup>& backups,
                          const QString& newest, const CopyLimits& limits, const QDateTime& now) {
    PruneOutcome outcome;
    const PruneChoice choice = ChooseRemovals(backups, newest, limits, now);
    outcome.farFuture = choice.farFuture;
    // A failure is recorded with its reason and the loop goes on, so one stubborn file does not
    // stop the others.
    for (const NamedBackup& backup : choice.remove) {
        try {
            if (RemoveBackup(folder.pathOf(backup)) == BackupRemoval::Removed)
                outcome.removed.append(backup.name);
            else
                outcome.gone.append(backup.name);
        } catch (const Failure& failure) {
            outcome.failures.append(NotRemoved{backup.name, failure.description()});
        }
    }
    return outcome;
}

bool ListedFiles::lists(const QString& path) const {
    // The backup's path is tried both as given and cleaned against the entries, which are stored
    // as listed.
    return paths.contains(path) || paths.contains(QDir::cleanPath(path));
}

ListedFiles ListedFilesOf(const QStringList& entries, bool oneFolder) {
    ListedFiles listed{entries, oneFolder, {}, {}};
    listed.paths.reserve(entries.size());
    QHash<QString, QString> sourceOfName;
    for (const QString& entry : entries) {
        listed.paths.insert(entry);
        if (!oneFolder)
            continue;
        const QString name = FileNameOf(entry);
        const auto known = sourceOfName.constFind(name);
        if (known == sourceOfName.cend())
            sourceOfName.insert(name, entry);
        else if (QDir::cleanPath(*known) != QDir::cleanPath(entry))
            listed.sharedNames.insert(name);
    }
    return listed;
}

PruneChoice ChooseRemovalsAmong(const BackupFolder& folder, QList<NamedBackup> backups,
                                const QString& newest, const ListedFiles& listed,
                                const CopyLimits& limits, const QDateTime& now) {
    backups.removeIf([&](const NamedBackup& backup) {
        // The copy just made stays in, so it can rank as newest; any other backup that is itself a
        // listed file is taken out, and is neither removed nor counted.
        return backup.name != newest && listed.lists(folder.pathOf(backup));
    });
    return ChooseRemovals(backups, newest, limits, now);
}

RemovalForecast ForecastRemovals(const BackupOptions& options, const QDateTime& now) {
    RemovalForecast forecast;
    if (!LimitsApply(options))
        return forecast;
    const BackupNameReader names(options.locale);
    QHash<QString, std::optional<BackupFolder>> folders;
    // Each folder is read at most once per forecast; one that throws is stored as empty and yields
    // null, so it adds nothing.
    const auto folderAt = [&](const QString& folder) -> const BackupFolder* {
        auto known = folders.find(folder);
        if (known == folders.end()) {
            std::optional<BackupFolder> read;
            try {
                read.emplace(folder, names);
            } catch (const Failure&) {
                // Counts nothing.
            }
            known = folders.insert(folder, std::move(read));
        }
        return known->has_value() ? &known->value() : nullptr;
    };
    const QString fixedFolder = EnsureTrailingSeparator(options.destinationFolder);
    const ListedFiles listed =
        ListedFilesOf(options.entries, options.destination == DestinationChoice::FixedFolder);
    if (options.zipMode) {
        if (const BackupFolder* backups = folderAt(fixedFolder))
            forecast.backups = static_cast<int>(
                ChooseRemovalsAmong(*backups, backups->archives(), {}, listed, options.limits, now)
                    .remove.size());
        return forecast;
    }
    QSet<QString> counted;
    for (const QString& entry : options.entries) {
        const QString name = FileNameOf(entry);
        const QString folder = options.destination == DestinationChoice::FixedFolder
                                   ? fixedFolder
                                   : entry.left(entry.size() - name.size());
        const qsizetype known = counted.size();
        counted.insert(folder + name);
        // An unchanged size means this folder and name were counted already; empty and shared
        // names are skipped too, as their copies cannot be told apart.
        if (counted.size() == known || name.isEmpty() || listed.sharedNames.contains(name))
            continue;
        const BackupFolder* backups = folderAt(folder);
        if (!backups)
            continue;
        const qsizetype removed =
            ChooseRemovalsAmong(*backups, backups->copiesOf(name), {}, listed, options.limits, now)
                .remove.size();
        if (removed > 0) {
            forecast.backups += static_cast<int>(removed);
            // Only files that lose at least one copy are counted.
            ++forecast.files;
        }
    }
    return forecast;
}
