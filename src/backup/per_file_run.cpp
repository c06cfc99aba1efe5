#include "per_file_run.h"

#include "backup_folder.h"
#include "core/failure.h"
#include "core/path_routines.h"
#include "file_copy.h"
#include "file_states.h"
#include "run_context.h"
#include "run_lines.h"
#include "run_memory.h"
#include "run_pruning.h"
#include "temporary_files.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
// New copies wait until a batch is full; then one flush puts the whole batch on disk before
// any of it replaces an older backup, without paying for a flush per file.
constexpr qint64 kBatchBytes = 256 * 1024 * 1024;

struct PendingEntry {
    EntryResult result;
    QString name;   // the source's file name
    QString folder; // where its backup goes
    QDateTime stampTime;
    FileState sourceState;    // as it was before the copy
    bool backupFound = false; // a file had the backup's name when the run looked
    int slot = -1;            // the complete copy in the batch, when result.ok
    qint64 bytes = 0;
};

class PerFileRun {
public:
    explicit PerFileRun(RunContext& run)
        : m_run(run)
        , m_options(run.options) {}

    RunSummary execute() {
        const int count = m_run.count();
        if (!m_newNameEachRun)
            m_destinations.reserve(count); // growing it step by step cost more than the names
        m_batch.reserve(std::min(count, m_batchFiles));
        for (int i = 1; i <= count && !m_run.stopRequested(); ++i) {
            PendingEntry entry;
            entry.result.index = i;
            m_run.guard.step(178, [&] { entry.result.source = m_options.entries.at(i - 1); });
            m_run.observer.progress(i, count, entry.result.source, m_run.bytesDone);
            m_run.guard.step(190, [&] { entry.result.destination = destinationOf(entry); });
            m_run.guard.step(210, [&] { copy(entry); });
            m_batchBytes += entry.bytes;
            m_batch.append(std::move(entry));
            if (m_batch.size() >= m_batchFiles || m_batchBytes >= kBatchBytes)
                installBatch();
        }
        installBatch();
        return m_run.summary();
    }

private:
    // The backup copy's full path; empty with the reason set when there is none.
    QString destinationOf(PendingEntry& entry) {
        const QString& path = entry.result.source;
        const QString& name = entry.name = FileNameOf(path);
        QString& folder = entry.folder;
        switch (m_options.destination) {
        case DestinationChoice::FixedFolder:
            folder = m_fixedFolder;
            break;
        case DestinationChoice::FileFolder:
            folder = path.left(path.size() - name.size());
            break;
        case DestinationChoice::None:
            entry.result.reason = QStringLiteral("no destination chosen");
            return {};
        }
        entry.stampTime = m_options.stamp ? m_options.clock() : QDateTime();
        const QString backupName = BackupFileName(name, m_options.stamp, m_options.stampForm,
                                                  entry.stampTime, m_options.locale);
        if (backupName.isEmpty()) {
            entry.result.reason = QStringLiteral("no date stamp form chosen");
            return {};
        }
        return folder + backupName;
    }

    void copy(PendingEntry& entry) {
        EntryResult& result = entry.result;
        if (!result.reason.isEmpty())
            return;
        const QString& folder = entry.folder;
        if (!folderReady(folder)) {
            result.reason = QStringLiteral("destination folder not found");
            return;
        }
        try {
            // The type is known before anything opens the source.
            entry.sourceState = StateOf(result.source);
            if (!entry.sourceState.regular) {
                result.reason = SourceProblem(result.source);
                return;
            }
            if (isUpToDate(entry)) {
                result.ok = true;
                result.upToDate = true;
                m_run.bytesDone += entry.sourceState.size;
                return;
            }
            copyChecked(entry, folder);
        } catch (const Failure& failure) {
            // The plain reason when the source is the trouble, else the system's wording.
            result.reason = SourceProblem(result.source);
            if (result.reason.isEmpty())
                result.reason = failure.description();
        }
    }

    // Whether the backup this run would make holds the source as it is now. A run that
    // replaces the same name looks at that file (a copy keeps its source's size and
    // modification time); a run that makes a new name each time asks what it remembers, where
    // the source's change time and file number tell a rewrite that put the old times back.
    bool isUpToDate(PendingEntry& entry) {
        const FileState& source = entry.sourceState;
        try {
            if (!m_newNameEachRun) {
                // An entry of the same name earlier in this run has its backup there: this one
                // replaces it.
                const qsizetype known = m_destinations.size();
                m_destinations.insert(entry.result.destination);
                entry.backupFound = m_destinations.size() == known;
                if (entry.backupFound)
                    return false;
                const FileState backup = OwnStateOf(entry.result.destination);
                entry.backupFound = backup.exists;
                return m_settle.holdsAsItIs(entry.result.source, source, backup);
            }
            if (m_options.memory) {
                const auto& remembered = m_options.memory->perFile;
                const auto last =
                    remembered.constFind(PerFileMemoryKey(entry.result.source, entry.folder));
                if (last != remembered.cend()) {
                    if (last->source != source || OwnStateOf(last->backup) != last->backupState ||
                        !m_settle.settledBefore(entry.result.source, source,
                                                last->backupState.changed))
                        return false;
                    entry.result.destination = last->backup;
                    return true;
                }
            }
            return newestCopyHolds(entry);
        } catch (const Failure&) {
            return false; // a backup that cannot be looked at is copied over as before
        }
    }

    // Nothing remembered of this source (the program started since, or runs from the command
    // line): the newest copy in its folder by the stamp in its name counts, by the same rules.
    bool newestCopyHolds(PendingEntry& entry) {
        const BackupFolder& backups = listingOf(entry.folder);
        const QList<NamedBackup> copies = backups.copiesOf(entry.name);
        const NamedBackup* newest = nullptr;
        for (const NamedBackup& copy : copies) {
            if (copy.stamp.form == StampForm::DateAndTime &&
                (!newest || copy.stamp.newerThan(newest->stamp)))
                newest = &copy;
        }
        if (!newest)
            return false;
        const QString path = backups.pathOf(*newest);
        const FileState backup = OwnStateOf(path);
        if (!m_settle.holdsAsItIs(entry.result.source, entry.sourceState, backup))
            return false;
        entry.result.destination = path;
        if (m_options.memory)
            m_options.memory->perFile.insert(PerFileMemoryKey(entry.result.source, entry.folder),
                                             RememberedCopy{entry.sourceState, path, backup});
        return true;
    }

    // The backups in folder as this run first read it: once per run, however many entries.
    const BackupFolder& listingOf(const QString& folder) {
        auto known = m_listings.find(folder);
        if (known == m_listings.end()) {
            // Pruning may know it already, and then need not read it again.
            if (const BackupFolder* pruned = m_pruning.knownListing(folder))
                return *m_listings.insert(folder, *pruned);
            if (!m_names)
                m_names.emplace(m_options.locale);
            BackupFolder listing;
            try {
                listing = BackupFolder(folder, *m_names);
                m_pruning.adoptListing(folder, listing);
            } catch (const Failure&) {
                // Unreadable: nothing counts as up to date there, and it is not read again.
            }
            known = m_listings.insert(folder, std::move(listing));
        }
        return *known;
    }

    // Whether folder exists; the first time, the leftovers of killed runs in it go.
    bool folderReady(const QString& folder) {
        const auto known = m_folders.constFind(folder);
        if (known != m_folders.cend())
            return *known;
        m_pruning.folderMet(folder);
        const bool exists = IsFolder(folder);
        // A run that makes a new name each time reads the folder anyway, for the copies' names.
        if (exists && m_newNameEachRun)
            RemoveLeftoverTemporaries(folder, listingOf(folder).temporaries());
        else if (exists)
            RemoveLeftoverTemporaries(folder);
        m_folders.insert(folder, exists);
        return exists;
    }

    // Copies once more when the source changed during the copy; a source that changes again
    // is reported and its earlier backup kept.
    void copyChecked(PendingEntry& entry, const QString& folder) {
        EntryResult& result = entry.result;
        const int count = m_run.count();
        const auto progress = [&](qint64 copied) {
            m_run.observer.progress(result.index, count, result.source, m_run.bytesDone + copied);
            return !m_run.stopRequested();
        };
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The first copy follows the look at the source (entry.sourceState).
            const CopyBatch::Added added =
                m_copies.add(result.source, folder, progress,
                             attempt == 0 ? SourceCheck::KnownRegular : SourceCheck::LookFirst);
            if (!added.copy.completed) {
                result.reason = QStringLiteral("the backup was stopped");
                return;
            }
            if (!added.copy.sourceChanged) {
                entry.slot = added.slot;
                entry.bytes = added.copy.bytes;
                m_run.bytesDone += added.copy.bytes;
                result.ok = true;
                return;
            }
            m_copies.discard(added.slot);
        }
        result.reason = QStringLiteral("the source file kept changing during the copy");
    }

    void installBatch() {
        const bool anyCopy = std::any_of(m_batch.cbegin(), m_batch.cend(), [](const auto& entry) {
            return entry.result.ok && !entry.result.upToDate;
        });
        QString flushProblem;
        try {
            if (anyCopy)
                m_copies.flush();
        } catch (const Failure& failure) {
            flushProblem = failure.description();
        }
        installAll(flushProblem);
        // The lines of a batch go out together, so they carry one time.
        const QString now = m_run.now();
        QStringList lines;
        for (PendingEntry& entry : m_batch) {
            EntryResult& result = entry.result;
            if (result.upToDate) {
                // The log records copies made and problems.
                if (m_pruning.prunesUnchanged())
                    m_pruning.pruneCopies(entry.folder, entry.name, FileNameOf(result.destination),
                                          false, now, lines);
                continue;
            }
            const QString& name = entry.name;
            if (result.ok) {
                lines.append(RunLine::Saved(name, now));
                // Only once the new copy is on disk under its name.
                m_pruning.pruneCopies(entry.folder, name, FileNameOf(result.destination), true, now,
                                      lines);
            } else {
                ++m_run.problems;
                lines.append(RunLine::NotBackedUp(name, now, result.reason));
            }
        }
        m_copies.clear();
        m_pruning.removeChosen(now, lines);
        m_run.log(212, lines);
        for (const PendingEntry& entry : std::as_const(m_batch))
            m_run.observer.entryFinished(entry.result);
        m_batch.clear();
        m_batchBytes = 0;
    }

    // Gives each new copy of the batch its name, or its entry the reason why not.
    void installAll(const QString& flushProblem) {
        QList<CopyBatch::Placement> placements;
        QList<EntryResult*> placed;
        for (PendingEntry& entry : m_batch) {
            EntryResult& result = entry.result;
            if (!result.ok || result.upToDate)
                continue;
            if (!flushProblem.isEmpty()) {
                result.ok = false;
                result.reason = flushProblem;
            } else if (m_newNameEachRun) {
                try {
                    installUnderNewName(entry);
                } catch (const Failure& failure) {
                    result.ok = false;
                    result.reason = failure.description();
                }
            } else {
                placements.append({entry.slot, result.destination, entry.backupFound, {}});
                placed.append(&result);
            }
        }
        m_copies.installAll(placements);
        for (qsizetype i = 0; i < placements.size(); ++i) {
            if (!placements.at(i).problem.isEmpty()) {
                placed.at(i)->ok = false;
                placed.at(i)->reason = placements.at(i).problem;
            }
        }
    }

    // A stamped name may be taken, by a run in the same second or one before the clock went
    // back: the copy then takes a numbered name, without replacing anything.
    void installUnderNewName(PendingEntry& entry) {
        EntryResult& result = entry.result;
        for (int number = numberAfterCopiesOfItsStamp(entry);;) {
            if (number > 1)
                result.destination =
                    entry.folder + BackupFileName(entry.name, m_options.stamp, m_options.stampForm,
                                                  entry.stampTime, m_options.locale, number);
            if (m_copies.installNew(entry.slot, result.destination))
                break;
            ++number;
            if (number > kMostNumbers)
                throw Failure(QStringLiteral("every numbered backup name is taken"));
        }
        if (!m_options.memory)
            return;
        try {
            m_options.memory->perFile.insert(PerFileMemoryKey(result.source, entry.folder),
                                             RememberedCopy{entry.sourceState, result.destination,
                                                            OwnStateOf(result.destination)});
        } catch (const Failure&) {
            // Not remembered: the next run copies it again.
        }
    }

    // One past every copy of the stamp the new copy's name has, 1 when there is none: pruning
    // frees numbers below later ones, and a copy given one would rank as older than those and be
    // the next one pruned.
    int numberAfterCopiesOfItsStamp(const PendingEntry& entry) {
        if (!m_names)
            m_names.emplace(m_options.locale);
        const std::optional<ReadBackupName> made =
            m_names->readCopyName(FileNameOf(entry.result.destination));
        int number = 1;
        if (!made)
            return number;
        for (const NamedBackup& copy : listingOf(entry.folder).copiesOf(entry.name)) {
            NameStamp stamp = copy.stamp;
            stamp.number = made->stamp.number;
            if (stamp == made->stamp)
                number = std::max(number, copy.stamp.number + 1);
        }
        return number;
    }

    RunContext& m_run;
    const BackupOptions& m_options;
    RunPruning m_pruning{m_run};
    const QString m_fixedFolder = EnsureTrailingSeparator(m_options.destinationFolder);
    // "Create new file on backup": every run makes a name of its own.
    const bool m_newNameEachRun = m_options.stamp && m_options.stampForm == StampForm::DateAndTime;
    CopyBatch m_copies;
    SettleRule m_settle;
    const int m_batchFiles = CopyBatch::capacity();
    QList<PendingEntry> m_batch;
    qint64 m_batchBytes = 0;
    QHash<QString, bool> m_folders; // destination folders met so far: do they exist
    QSet<QString> m_destinations;   // backups this run makes or found up to date
    std::optional<BackupNameReader> m_names;
    QHash<QString, BackupFolder> m_listings; // by folder, read when first needed
};
} // namespace

RunSummary RunPerFile(RunContext& run) {
    return PerFileRun(run).execute();
}
