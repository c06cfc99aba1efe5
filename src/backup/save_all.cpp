#include "save_all.h"

#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "run_context.h"

#include <QFileInfo>

RunContext::RunContext(const BackupOptions& options, RunObserver& observer)
    : options(options)
    , observer(observer)
    , guard(FailureLocation::BackupRun, *this) {}

QString RunContext::now() const {
    return GeneralDateTime(options.clock(), options.locale);
}

bool RunContext::stopRequested() {
    if (observer.stopRequested())
        stopped = true;
    return stopped;
}

void RunContext::log(int step, const QStringList& lines) {
    if (options.historyLogPath.isEmpty() || lines.isEmpty())
        return;
    guard.step(step, [&] {
        try {
            AppendHistoryLines(options.historyLogPath, lines);
        } catch (const Failure& failure) {
            if (logProblem.isEmpty())
                logProblem = failure.description();
            throw;
        }
    });
}

RunSummary RunContext::summary() const {
    QString status;
    if (stopped)
        status = QStringLiteral("Auto Backup stopped at ") + now();
    else if (problems > 0)
        status = QStringLiteral("Auto Backup finished with %1 problem(s) at %2")
                     .arg(problems)
                     .arg(now());
    else
        status = QStringLiteral("Auto Backup Complete at ") + now();
    // Point to the log only when it holds what happened.
    if (!logProblem.isEmpty())
        status += QStringLiteral(" - the history log could not be written: ") + logProblem;
    else if (problems > 0 && !stopped)
        status += QStringLiteral(" - see the history log");
    return RunSummary{status, count(), problems, stopped};
}

QString SourceProblem(const QString& path) {
    const QFileInfo info(path); // one look at the file system
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("source file not found");
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    return {};
}

RunSummary SaveAll(const BackupOptions& options, RunObserver& observer) {
    RunContext run(options, observer);
    if (options.entries.isEmpty())
        return RunSummary{QStringLiteral("No files added to backup."), 0, 0, false};
    const bool needsFolder =
        options.zipMode || options.destination == DestinationChoice::FixedFolder;
    if (needsFolder && options.destinationFolder.trimmed().isEmpty())
        return RunSummary{QStringLiteral("No backup folder chosen."), run.count(), 0, false};
    if (options.zipMode)
        return RunZip(run);
    return RunPerFile(run);
}
