/*
 * Holds one run's options, observer, failure guard and the state the summary reads. SaveAll
 * refuses a run that has no entries, no chosen folder or an absent folder before anything is
 * written. Otherwise it wraps the observer to count the entries backed up, and hands a RunContext
 * to the zip or per-file run. The run's counts, stop flag and history-log state end up in
 * summary(), which makes the translated status line and the verdict. SourceProblem words its
 * reasons in English, as they appear among the reasons ShownReason translates.
 */
#include "save_all.h"

#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "folder_mount.h"
#include "per_file_run.h"
#include "run_context.h"
#include "zip_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

RunContext::RunContext(const BackupOptions& options, RunObserver& observer)
    : options(options)
    , observer(observer)
    , guard(FailureLocation::BackupRun, *this) {}

QString RunContext::now() const {
    return GeneralDateTime(options.clock(), options.locale);
}

// The flag latches: once the observer asks to stop, later calls report stopped even if the
// observer no longer asks.
bool RunContext::stopRequested() {
    if (observer.stopRequested())
        stopped = true;
    return stopped;
}

// Nothing is appended without a history path or without lines. The append runs as a guarded step
// under the given step number.
void RunContext::log(int step, const QStringList& lines) {
    if (options.historyLogPath.isEmpty() || lines.isEmpty())
        return;
    guard.step(step, [&] {
        try {
            const QString notMoved = AppendHistoryLines(options.historyLogPath, lines);
            // Only the first report of a full log that could not be moved is kept; a later append
            // that moves it does not clear it.
            if (logNotMoved.isEmpty())
                logNotMoved = notMoved;
        } catch (const Failure& failure) {
            // Only the first failure's description reaches the status line; the failure is
            // rethrown so guard.step sees it too.
            if (logProblem.isEmpty())
                logProblem = failure.description();
            throw;
        }
    });
}

void RunContext::notice(const QString& text) {
    m_notices.append(text);
    observer.notice(text);
}

// The status line is for the screen, in the person's language; the history lines stay English.
RunSummary RunContext::summary() const {
    QString status;
    if (stopped)
        status = QCoreApplication::translate("BackupRun", "Auto Backup stopped at %1").arg(now());
    else if (problems > 0)
        status = QCoreApplication::translate("BackupRun",
                                             "Auto Backup finished with %1 problem(s) at %2")
                     .arg(QString::number(problems), now());
    else
        status = QCoreApplication::translate("BackupRun", "Auto Backup Complete at %1").arg(now());
    // Notices appear in the order notice() received them, each after " - ".
    for (const QString& notice : m_notices)
        status += QCoreApplication::translate("BackupRun", " - %1").arg(notice);
    // Point to the log only when it holds what happened.
    if (!logProblem.isEmpty())
        status +=
            QCoreApplication::translate("BackupRun", " - the history log could not be written: %1")
                .arg(logProblem);
    else if (problems > 0 && !stopped)
        status += QCoreApplication::translate("BackupRun", " - see the history log");
    // Else it would grow without bound, unseen.
    if (logProblem.isEmpty() && !logNotMoved.isEmpty())
        status += QCoreApplication::translate(
                      "BackupRun", " - the history log is full and could not be moved to %1: %2")
                      .arg(QDir::toNativeSeparators(FormOldHistoryLogPath(options.historyLogPath)),
                           logNotMoved);
    // A log that could not be moved makes the verdict HadProblems even with no problem counted.
    // For example, problems 0 and logNotMoved "disk full" give "Auto Backup Complete at ..." plus
    // the full-log text, yet HadProblems.
    const bool hadProblems = problems > 0 || failedSteps > 0 || !logNotMoved.isEmpty();
    // Stopped wins over problems, so a stopped run with failures reports Stopped.
    const RunVerdict verdict = stopped       ? RunVerdict::Stopped
                               : hadProblems ? RunVerdict::HadProblems
                                             : RunVerdict::Ok;
    return RunSummary{status, count(), problems, verdict};
}

// An empty path is reported as not found without asking the file system. An empty result means the
// path names an existing regular file.
QString SourceProblem(const QString& path) {
    const QFileInfo info(path); // one look at the file system
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("source file not found");
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    return {};
}

namespace {
// Passes everything on, counting the entries backed up.
class CountingObserver : public RunObserver {
public:
    explicit CountingObserver(RunObserver& observer)
        : m_observer(observer) {}

    void progress(int entry, int count, const QString& file, qint64 bytesDone) override {
        m_observer.progress(entry, count, file, bytesDone);
    }
    // Only results with ok set count, so backedUp stays 0 in a run in which every entry failed.
    void entryFinished(const EntryResult& result) override {
        if (result.ok)
            ++backedUp;
        m_observer.entryFinished(result);
    }
    void failure(const FailureReport& report) override { m_observer.failure(report); }
    void notice(const QString& text) override { m_observer.notice(text); }
    bool stopRequested() const override { return m_observer.stopRequested(); }

    int backedUp = 0;

private:
    RunObserver& m_observer;
};
} // namespace

// The early returns write nothing. No entries gives Ok with count 0. No chosen folder counts no
// problem but HadProblems. An absent folder counts one problem and names the folder in
// absentFolder.
RunSummary SaveAll(const BackupOptions& options, RunObserver& observer) {
    const int count = static_cast<int>(options.entries.size());
    if (options.entries.isEmpty())
        return RunSummary{QCoreApplication::translate("BackupRun", "No files added to backup."), 0,
                          0, RunVerdict::Ok};
    if (options.usesFixedFolder() && options.destinationFolder.trimmed().isEmpty())
        return RunSummary{QCoreApplication::translate("BackupRun", "No backup folder chosen."),
                          count, 0, RunVerdict::HadProblems};
    // The mount is looked up only for a fixed folder; the other forms keep Unknown.
    const FolderMount mount =
        options.usesFixedFolder() ? MountOf(options.destinationFolder) : FolderMount::Unknown;
    if (options.usesFixedFolder() &&
        BackupFolderAbsent(options.destinationFolder, options.mountRecord, mount)) {
        RunSummary refused{BackupFolderWaitingText(options.destinationFolder), count, 1,
                           RunVerdict::HadProblems};
        refused.absentFolder = options.destinationFolder;
        return refused;
    }

    CountingObserver counting(observer);
    RunContext run(options, counting);
    RunSummary summary = options.zipMode ? RunZip(run) : RunPerFile(run);
    // The mount record is replaced only when the mount kind is known and at least one entry was
    // backed up; otherwise the summary carries no new record.
    const bool known =
        mount == FolderMount::OwnFileSystem || mount == FolderMount::ParentFileSystem;
    if (options.usesFixedFolder() && known && counting.backedUp > 0)
        summary.mountRecord = MountRecord(options.destinationFolder, mount);
    return summary;
}

QString BackupFolderWaitingText(const QString& folder) {
    return QCoreApplication::translate("BackupRun", "Waiting for the backup folder %1")
        .arg(QDir::toNativeSeparators(folder));
}
