/*
 * Applies the run's copy limits to backup folders. Each folder's listing is read once per run, or
 * taken from what earlier runs of the process remember, but a remembered listing is used only for
 * a folder passed to folderMet first. The limits choose which copies or archives go, and the
 * listing is edited at once to leave them out. Nothing is deleted until removeChosen, which puts
 * back any backup that could not be removed. The destructor saves the met folders' states and the
 * limits applied, for the next run.
 */
#include "run_pruning.h"

#include "copy_limits.h"
#include "core/failure.h"
#include "core/path_routines.h"
#include "file_states.h"
#include "run_lines.h"

#include <QDir>
#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <future>
#include <vector>

namespace {
// Past this, a folder known from earlier runs is read again all the same: another program may
// have changed it within the resolution of its times.
constexpr qint64 kLongestTrustMsecs = 60 * 60 * 1000;

// Removes every backup whose name is in names; an empty list returns backups unchanged.
QList<NamedBackup> without(QList<NamedBackup> backups, const QStringList& names) {
    if (names.isEmpty())
        return backups;
    const QSet<QString> leaving(names.cbegin(), names.cend());
    backups.removeIf([&](const NamedBackup& backup) { return leaving.contains(backup.name); });
    return backups;
}
} // namespace

// m_limitsChanged is true when the process keeps no memory or the last run applied other limits or
// none; without memory m_known is null and every folder is read.
RunPruning::RunPruning(RunContext& run)
    : m_run(run)
    , m_names(run.options.locale)
    , m_active(LimitsApply(run.options))
    , m_limitsChanged(!run.options.memory ||
                      run.options.memory->prunedWith != std::optional(run.options.limits))
    , m_known(run.options.memory ? &run.options.memory->prunedFolders : nullptr) {}

// Runs without memory keep nothing. prunedWith becomes the applied limits, or none when the limits
// were not active, and it is set only when the run was not stopped.
RunPruning::~RunPruning() {
    if (!m_known)
        return;
    // The folders as this run leaves them; where their times are too coarse to tell another
    // program's change from this run's, they are read again next time.
    SettleRule times;
    // Only folders this run met are considered; a remembered listing stays only when SettleRule
    // reports a resolution of 1 for the folder, and a failure to read the folder's state drops it.
    for (const QString& folder : std::as_const(m_met)) {
        const auto known = m_known->find(folder);
        if (known == m_known->end())
            continue;
        try {
            known->state = OwnStateOf(folder);
            if (times.resolutionOf(folder, known->state) == 1)
                continue;
        } catch (const Failure&) {
            // Read again next time.
        }
        m_known->erase(known);
    }
    // A stopped run may have left files unpruned that the changed limits still concern.
    if (!m_run.stopped)
        m_run.options.memory->prunedWith =
            m_active ? std::optional(m_run.options.limits) : std::nullopt;
}

void RunPruning::folderMet(const QString& folder) {
    m_met.insert(folder);
    if (!m_known)
        return;
    const auto known = m_known->find(folder);
    if (known == m_known->end())
        return;
    try {
        // A remembered listing is trusted for under an hour after it was read, and only while the
        // folder's own state equals the saved one; otherwise it is dropped, and listing reads the
        // folder anew.
        if (known->read.elapsed() < kLongestTrustMsecs && OwnStateOf(folder) == known->state)
            return;
    } catch (const Failure&) {
        // Read again.
    }
    m_known->erase(known);
}

// Computed once per RunPruning; with memory, the process's last ListedFiles is reused while the
// entries and the fixed-folder choice are unchanged.
const ListedFiles& RunPruning::listed() {
    if (m_listed)
        return *m_listed;
    const QStringList& entries = m_run.options.entries;
    const bool oneFolder = m_run.options.destination == DestinationChoice::FixedFolder;
    std::optional<ListedFiles>& listed =
        m_run.options.memory ? m_run.options.memory->listedFiles : m_ownListed;
    if (!listed || listed->entries != entries || listed->oneFolder != oneFolder)
        listed = ListedFilesOf(entries, oneFolder);
    m_listed = &*listed;
    return *m_listed;
}

void RunPruning::pruneCopies(const QString& folder, const QString& fileName, const QString& newest,
                             bool madeNow, const QString& now, QStringList& lines) {
    if (!m_active)
        return;
    // Their copies bear one name: whose each is cannot be told.
    if (listed().sharedNames.contains(fileName)) {
        // Copies whose file name is shared by more than one listed file are left alone; the notice
        // key joins folder and name with a NUL, so each pair is reported once.
        notice(folder % QChar(u'\0') % fileName,
               QStringLiteral("Copies of ") % fileName % QStringLiteral(" were not pruned at ") %
                   now % QStringLiteral(": more than one listed file has this name"),
               lines);
        return;
    }
    // A folder whose listing failed gives null and is skipped; the pruned list, without the chosen
    // removals, replaces that file's copies in the listing.
    if (BackupFolder* backups = listing(folder, now, lines))
        backups->setCopiesOf(fileName, prune(*backups, fileName, backups->copiesOf(fileName),
                                             newest, madeNow, now, lines));
}

void RunPruning::pruneArchives(const QString& folder, const QString& newest, bool madeNow,
                               const QString& now, QStringList& lines) {
    if (!m_active)
        return;
    if (BackupFolder* backups = listing(folder, now, lines))
        backups->setArchives(
            prune(*backups, QString(), backups->archives(), newest, madeNow, now, lines));
}

// Looks up without reading; a folder whose read failed this run and a folder not yet known both
// give null.
const BackupFolder* RunPruning::knownListing(const QString& folder) const {
    if (const auto read = m_listings.constFind(folder); read != m_listings.cend())
        return read->has_value() ? &read->value() : nullptr;
    if (m_known && m_met.contains(folder)) {
        if (const auto known = m_known->constFind(folder); known != m_known->cend())
            return &known->backups;
    }
    return nullptr;
}

// Takes a listing read elsewhere, so the folder need not be read again. It is ignored when limits
// are inactive or a listing is already known, and it is kept across runs only for a met folder
// when memory exists.
void RunPruning::adoptListing(const QString& folder, const BackupFolder& backups) {
    if (!m_active || knownListing(folder))
        return;
    if (m_known && m_met.contains(folder)) {
        PrunedFolder& known = (*m_known)[folder];
        known.backups = backups;
        known.read.start();
    } else {
        m_listings.insert(folder, backups);
    }
}

BackupFolder* RunPruning::listing(const QString& folder, const QString& now, QStringList& lines) {
    // A folder whose read failed earlier in this run stays null, so its problem is counted and
    // written only once per run.
    if (const auto read = m_listings.find(folder); read != m_listings.end())
        return read->has_value() ? &read->value() : nullptr;
    // What an earlier run left, found unchanged since when this run met the folder.
    const bool remembered = m_known && m_met.contains(folder);
    if (remembered) {
        if (const auto known = m_known->find(folder); known != m_known->end())
            return &known->backups;
    }
    // A fresh read of a met folder goes into the process's memory with its read timer started; any
    // other folder is kept for this run only.
    try {
        BackupFolder read(folder, m_names);
        if (remembered) {
            PrunedFolder& known = (*m_known)[folder];
            known.backups = std::move(read);
            known.read.start();
            return &known.backups;
        }
        return &m_listings.insert(folder, std::move(read))->value();
    } catch (const Failure& failure) {
        // A read failure counts as one of the run's problems and writes a line naming the folder.
        ++m_run.problems;
        lines.append(QStringLiteral("Copies in ") % QDir::toNativeSeparators(folder) %
                     QStringLiteral(" were not pruned at ") % now % QStringLiteral(": ") %
                     failure.description());
    }
    // Marks the folder as failed for the rest of this run.
    m_listings.insert(folder, std::nullopt);
    return nullptr;
}

QList<NamedBackup> RunPruning::prune(const BackupFolder& folder, const QString& fileName,
                                     QList<NamedBackup> backups, const QString& newest,
                                     bool madeNow, const QString& now, QStringList& lines) {
    // Made after the folder was read.
    const bool newestKnown =
        std::any_of(backups.cbegin(), backups.cend(),
                    [&](const NamedBackup& backup) { return backup.name == newest; });
    // A backup made after the folder was read is missing from the listing. It is added by parsing
    // its name as a copy name, or else as an archive name, so the limits count it; a name that
    // parses as neither is not added.
    if (madeNow && !newestKnown) {
        if (const auto copy = m_names.readCopyName(newest))
            backups.append(NamedBackup{newest, copy->stamp});
        else if (const auto archive = m_names.readArchiveName(newest))
            backups.append(NamedBackup{newest, *archive});
    }
    const PruneChoice choice = ChooseRemovalsAmong(folder, backups, newest, listed(),
                                                   m_run.options.limits, m_run.options.clock());
    if (choice.farFuture) {
        const QString what = fileName.isEmpty() ? QStringLiteral("Archives")
                                                : QStringLiteral("Copies of ") % fileName;
        notice(folder.folder() % QChar(u'\0') % what,
               what % QStringLiteral(" were not pruned at ") % now %
                   QStringLiteral(": a copy's stamp lies more than a day ahead of the clock"),
               lines);
    }
    QStringList chosen;
    // Each chosen backup is recorded with its folder, file name and full path, an empty fileName
    // marking an archive; the returned list already lacks it.
    for (const NamedBackup& backup : choice.remove) {
        chosen.append(backup.name);
        m_chosen.append(Removal{folder.folder(), fileName, backup, folder.pathOf(backup), {}, {}});
    }
    return without(std::move(backups), chosen);
}

void RunPruning::removeChosen(const QString& now, QStringList& lines) {
    if (m_chosen.isEmpty())
        return;
    // Each worker takes every step-th removal starting at first, so no two workers touch the same
    // Removal.
    const auto remove = [this](qsizetype first, qsizetype step) {
        for (qsizetype i = first; i < m_chosen.size(); i += step) {
            Removal& removal = m_chosen[i];
            try {
                removal.done = RemoveBackup(removal.path);
            } catch (const Failure& failure) {
                removal.reason = failure.description();
            }
        }
    };
    // A few go one after another, on this thread.
    constexpr qsizetype kPerThread = 8;
    constexpr qsizetype kMostThreads = 8;
    // The thread count is size / 8, clamped to 1..8. With 5 removals there is 1 thread, and all of
    // them run here. With 20 there are 2: the helper takes 1, 3, 5, ... and this thread takes 0,
    // 2, 4, .... With 100 the count of 12 is clamped to 8.
    const qsizetype threads = std::clamp<qsizetype>(m_chosen.size() / kPerThread, 1, kMostThreads);
    std::vector<std::future<void>> helpers;
    // With async or deferred allowed, the library may run a helper lazily; get below then runs it
    // on this thread.
    for (qsizetype t = 1; t < threads; ++t)
        helpers.push_back(
            std::async(std::launch::async | std::launch::deferred, remove, t, threads));
    remove(0, threads);
    // Every helper has finished before any result is read.
    for (std::future<void>& helper : helpers)
        helper.get();

    const CopyLimits& limits = m_run.options.limits;
    for (const Removal& removal : std::as_const(m_chosen)) {
        // Removed writes a Deleted line. A result that tests false, such as the initial value kept
        // when RemoveBackup threw, counts as a problem with its reason. Any other result writes
        // nothing.
        if (removal.done == BackupRemoval::Removed) {
            lines.append(RunLine::Deleted(removal.backup.name, now, limits));
        } else if (!removal.done) {
            ++m_run.problems;
            lines.append(RunLine::NotDeleted(removal.backup.name, now, removal.reason));
            // Still there: chosen again next time.
            if (BackupFolder* backups = listing(removal.folder, now, lines)) {
                // The backup that was not removed goes back into its listing, among the archives
                // when fileName is empty and otherwise among that file's copies.
                if (removal.fileName.isEmpty()) {
                    QList<NamedBackup> archives = backups->archives();
                    archives.append(removal.backup);
                    backups->setArchives(std::move(archives));
                } else {
                    QList<NamedBackup> copies = backups->copiesOf(removal.fileName);
                    copies.append(removal.backup);
                    backups->setCopiesOf(removal.fileName, std::move(copies));
                }
            }
        }
    }
    // Cleared so that a later call neither deletes nor reports these again.
    m_chosen.clear();
}

void RunPruning::notice(const QString& key, const QString& line, QStringList& lines) {
    QSet<QString>& said = m_run.options.memory ? m_run.options.memory->pruningNotices : m_notices;
    // A key is new when inserting it grows the set; with memory the set lasts for the process,
    // otherwise only for this RunPruning.
    const qsizetype known = said.size();
    said.insert(key);
    if (said.size() != known)
        lines.append(line);
}
