#include "app/failure.h"
#include "backup_list/path_routines.h"
#include "file_copy.h"
#include "run_context.h"
#include "temporary_files.h"

#include <QList>
#include <QSet>

namespace {
// New copies wait under temporary names until a batch is full; then one flush puts the whole
// batch on disk before any of it replaces an older backup.
constexpr qint64 kBatchBytes = 256 * 1024 * 1024;
constexpr int kBatchFiles = 1000;

struct PendingEntry {
    EntryResult result;
    QString temporary; // the complete copy, when result.ok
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
            if (m_batch.size() >= kBatchFiles || m_batchBytes >= kBatchBytes)
                installBatch();
        }
        installBatch();
        return m_run.summary();
    }

private:
    // The backup copy's full path; empty with the reason set when there is none.
    QString destinationOf(PendingEntry& entry) {
        const QString& path = entry.result.source;
        const QString name = FileNameOf(path);
        QString folder;
        switch (m_options.destination) {
        case DestinationChoice::FixedFolder:
            folder = EnsureTrailingSeparator(m_options.destinationFolder);
            break;
        case DestinationChoice::FileFolder:
            folder = path.left(path.size() - name.size());
            break;
        case DestinationChoice::None:
            entry.result.reason = QStringLiteral("no destination chosen");
            return {};
        }
        const QString backupName = BackupFileName(name, m_options.stamp, m_options.stampForm,
                                                  m_options.clock(), m_options.locale);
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
        result.reason = SourceProblem(result.source);
        const QString folder = result.destination.left(result.destination.size() -
                                                       FileNameOf(result.destination).size());
        if (result.reason.isEmpty() && !IsFolder(folder))
            result.reason = QStringLiteral("destination folder not found");
        if (!result.reason.isEmpty())
            return;
        if (!m_cleanedFolders.contains(folder)) {
            m_cleanedFolders.insert(folder);
            RemoveLeftoverTemporaries(folder);
        }
        try {
            copyChecked(entry, folder);
        } catch (const Failure& failure) {
            result.reason = failure.description();
        }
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
            const QString temporary = NewTemporaryPath(folder);
            const CopyResult copied = CopyToNewFile(result.source, temporary, progress);
            if (!copied.completed) {
                result.reason = QStringLiteral("the backup was stopped");
                return;
            }
            if (!copied.sourceChanged) {
                entry.temporary = temporary;
                entry.bytes = copied.bytes;
                m_run.bytesDone += copied.bytes;
                result.ok = true;
                return;
            }
            RemoveFileQuietly(temporary);
        }
        result.reason = QStringLiteral("the source file kept changing during the copy");
    }

    void installBatch() {
        QStringList written;
        for (const PendingEntry& entry : std::as_const(m_batch))
            if (entry.result.ok)
                written.append(entry.temporary);
        QString flushProblem;
        try {
            if (!written.isEmpty())
                FlushToDisk(written);
        } catch (const Failure& failure) {
            flushProblem = failure.description();
        }
        for (PendingEntry& entry : m_batch) {
            EntryResult& result = entry.result;
            if (result.ok)
                install(entry, flushProblem);
            const QString name = FileNameOf(result.source);
            if (result.ok) {
                m_run.log(212, name + QStringLiteral(" was backup saved at ") + m_run.now());
            } else {
                ++m_run.problems;
                m_run.log(212, name + QStringLiteral(" was not backed up at ") + m_run.now() +
                                   QStringLiteral(": ") + result.reason);
            }
            m_run.observer.entryFinished(result);
        }
        m_batch.clear();
        m_batchBytes = 0;
    }

    void install(PendingEntry& entry, const QString& flushProblem) {
        EntryResult& result = entry.result;
        try {
            if (!flushProblem.isEmpty())
                throw Failure(flushProblem);
            ReplaceFile(entry.temporary, result.destination);
        } catch (const Failure& failure) {
            RemoveFileQuietly(entry.temporary);
            result.ok = false;
            result.reason = failure.description();
        }
    }

    RunContext& m_run;
    const BackupOptions& m_options;
    QList<PendingEntry> m_batch;
    qint64 m_batchBytes = 0;
    QSet<QString> m_cleanedFolders;
};
} // namespace

RunSummary RunPerFile(RunContext& run) {
    return PerFileRun(run).execute();
}
