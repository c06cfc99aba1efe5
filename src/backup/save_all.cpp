#include "save_all.h"

#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "run_context.h"

#include <QCoreApplication>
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
    // Point to the log only when it holds what happened.
    if (!logProblem.isEmpty())
        status +=
            QCoreApplication::translate("BackupRun", " - the history log could not be written: %1")
                .arg(logProblem);
    else if (problems > 0 && !stopped)
        status += QCoreApplication::translate("BackupRun", " - see the history log");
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
        return RunSummary{QCoreApplication::translate("BackupRun", "No files added to backup."), 0,
                          0, false};
    const bool needsFolder =
        options.zipMode || options.destination == DestinationChoice::FixedFolder;
    if (needsFolder && options.destinationFolder.trimmed().isEmpty())
        return RunSummary{QCoreApplication::translate("BackupRun", "No backup folder chosen."),
                          run.count(), 0, false};
    if (options.zipMode)
        return RunZip(run);
    return RunPerFile(run);
}
