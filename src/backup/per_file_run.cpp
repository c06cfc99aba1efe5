#include "core/failure.h"
#include "core/path_routines.h"
#include "file_copy.h"
#include "run_context.h"
#include "temporary_files.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace {
// New copies wait until a batch is full; then one flush puts the whole batch on disk before
// any of it replaces an older backup, without paying for a flush per file.
constexpr qint64 kBatchBytes = 256 * 1024 * 1024;

struct PendingEntry {
    EntryResult result;
    QString name;   // the source's file name
    QString folder; // where its backup goes
    int slot = -1;  // the complete copy in the batch, when result.ok
    qint64 bytes = 0;
};

class PerFileRun {
public:
    explicit PerFileRun(RunContext& run)
        : m_run(run)
        , m_options(run.options) {}

    RunSummary execute() {
        const int count = m_run.count();
        for (int i = 1; i <= count && !m_run.stopRequested(); ++i) {
            PendingEntry entry;
            entry.result.index = i;
            m_run.guard.step(178, [&] { entry.result.source = m_options.entries.at(i - 1); });
            m_run.observer.progress(i, count, entry.result.source, m_run.bytesDone);
            m_run.guard.step(190, [&] { entry.result.destination = destinationOf(entry); });
            m_run.guard.step(210, [&] { copy(entry); });
            m_batchBytes += entry.bytes;
            m_batch.append(entry);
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
        const QDateTime now = m_options.stamp ? m_options.clock() : QDateTime();
        const QString backupName =
            BackupFileName(name, m_options.stamp, m_options.stampForm, now, m_options.locale);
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
            copyChecked(entry, folder);
        } catch (const Failure& failure) {
            // The plain reason when the source is the trouble, else the system's wording.
            result.reason = SourceProblem(result.source);
            if (result.reason.isEmpty())
                result.reason = failure.description();
        }
    }

    // Whether folder exists; the first time, the leftovers of killed runs in it go.
    bool folderReady(const QString& folder) {
        const auto known = m_folders.constFind(folder);
        if (known != m_folders.cend())
            return *known;
        const bool exists = IsFolder(folder);
        if (exists)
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
            const CopyBatch::Added added = m_copies.add(result.source, folder, progress);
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
        const bool anyCopy = std::any_of(m_batch.cbegin(), m_batch.cend(),
                                         [](const PendingEntry& entry) { return entry.result.ok; });
        QString flushProblem;
        try {
            if (anyCopy)
                m_copies.flush();
        } catch (const Failure& failure) {
            flushProblem = failure.description();
        }
        // The lines of a batch go out together, so they carry one time.
        const QString now = m_run.now();
        QStringList lines;
        for (PendingEntry& entry : m_batch) {
            EntryResult& result = entry.result;
            if (result.ok)
                install(entry, flushProblem);
            const QString& name = entry.name;
            if (result.ok) {
                lines.append(name + QStringLiteral(" was backup saved at ") + now);
            } else {
                ++m_run.problems;
                lines.append(name + QStringLiteral(" was not backed up at ") + now +
                             QStringLiteral(": ") + result.reason);
            }
        }
        m_copies.clear();
        m_run.log(212, lines);
        for (const PendingEntry& entry : std::as_const(m_batch))
            m_run.observer.entryFinished(entry.result);
        m_batch.clear();
        m_batchBytes = 0;
    }

    void install(PendingEntry& entry, const QString& flushProblem) {
        EntryResult& result = entry.result;
        try {
            if (!flushProblem.isEmpty())
                throw Failure(flushProblem);
            m_copies.install(entry.slot, result.destination);
        } catch (const Failure& failure) {
            result.ok = false;
            result.reason = failure.description();
        }
    }

    RunContext& m_run;
    const BackupOptions& m_options;
    const QString m_fixedFolder = EnsureTrailingSeparator(m_options.destinationFolder);
    CopyBatch m_copies;
    const int m_batchFiles = CopyBatch::capacity();
    QList<PendingEntry> m_batch;
    qint64 m_batchBytes = 0;
    QHash<QString, bool> m_folders; // destination folders met so far: do they exist
};
} // namespace

RunSummary RunPerFile(RunContext& run) {
    return PerFileRun(run).execute();
}
