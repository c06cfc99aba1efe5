/*
 * Runs one backup without a window: reads the stored options and list, adds the running program's
 * folders, history log and locale, and hands them to SaveAll with an observer that prints each
 * problem as it arrives. A stored setting that cannot be used ends the run with the usage-error
 * status before any backup, and an absent backup drive ends it with the problem status. After the
 * run a changed mount record is written back. A closing line then counts the files backed up and
 * the problems, and the status is success only when the verdict is Ok and no problem line was
 * printed.
 */
#include "backup_now.h"

#include "backup/save_all.h"
#include "backup/shown_reason.h"
#include "cli/command_line.h"
#include "core/failure.h"
#include "core/history_log.h"
#include "core/platform.h"
#include "core/run_environment.h"
#include "core/settings_store.h"
#include "options/stored_options.h"
#include "stored_run_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <optional>

namespace {
// Prints each problem as it comes, so a long run shows them at once.
class PrintingObserver : public RunObserver {
public:
    explicit PrintingObserver(QTextStream& out)
        : m_out(out) {}

    // Counts every finished entry; a failed one is also printed with its source and reason, so
    // finished() minus backedUp() is the number of entry failures printed.
    void entryFinished(const EntryResult& result) override {
        ++m_finished;
        if (result.ok) {
            ++m_backedUp;
            return;
        }
        problem(QStringLiteral("%1: %2").arg(result.source, ShownReason(result.reason)));
    }

    void failure(const FailureReport& report) override {
        problem(QCoreApplication::translate("BackupNow", "%1 (%2at line %3)")
                    .arg(report.description, report.location, QString::number(report.step)));
    }

    void notice(const QString& text) override { problem(text); }

    // Every printed line passes through here, including notices, failure reports and the lines
    // BackupNow adds itself, so problems() counts each line shown; Qt::endl flushes, so a line
    // appears before the run goes on.
    void problem(const QString& line) {
        ++m_problems;
        m_out << line << Qt::endl;
    }

    int finished() const { return m_finished; }
    int backedUp() const { return m_backedUp; }
    int problems() const { return m_problems; }

private:
    QTextStream& m_out;
    int m_finished = 0;
    int m_backedUp = 0;
    int m_problems = 0;
};
} // namespace

int BackupNow(QTextStream& out, QTextStream& errors) {
    BackupOptions options;
    // Optional so that the store is made inside the try, where a Failure it throws becomes a usage
    // error, yet outlives the try to write the mount record after the run.
    std::optional<SettingsStore> settings;
    try {
        settings.emplace();
        if (const QString problem = settings->startUpProblem(); !problem.isEmpty())
            errors << problem << Qt::endl;
        QStringList notices;
        // Throws Failure for a stored setting that cannot be used; notices hold values read as a
        // default, printed to errors without stopping the run.
        options = StoredRunOptions(*settings, &notices);
        for (const QString& notice : std::as_const(notices))
            errors << notice << Qt::endl;
    } catch (const Failure& failure) {
        errors << failure.description() << Qt::endl;
        return ExitUsageError;
    }
    // Checked only when there is something to back up and a fixed folder is used: e.g. a stored
    // Path of spaces trims to empty and stops the run with status 2.
    if (!options.entries.isEmpty() && options.usesFixedFolder() &&
        options.destinationFolder.trimmed().isEmpty()) {
        errors << QCoreApplication::translate("BackupNow",
                                              "No backup folder chosen: the stored backup folder "
                                              "(\"Path\") is empty.")
               << Qt::endl;
        return ExitUsageError;
    }

    PrintingObserver observer(out);
    const RunEnvironment environment = ResolveRunEnvironment();
    // Reported only when there are entries, so an empty list prints no environment warning; it
    // goes through the observer and so counts toward problems().
    if (!environment.problem.isEmpty() && !options.entries.isEmpty())
        observer.problem(
            QCoreApplication::translate("BackupNow", "%1: zip backups and the history log are off.")
                .arg(environment.problem));
    options.temporaryFolder = environment.temporaryFolder;
    options.programFolder = environment.programFolder;
    options.historyLogPath = environment.historyLogPath;
    options.locale = QLocale::system();

    const RunSummary summary = SaveAll(options, observer);
    // A non-empty absentFolder means nothing was backed up, so the run returns before storing a
    // mount record or printing a summary.
    if (!summary.absentFolder.isEmpty()) {
        out << QCoreApplication::translate(
                   "BackupNow", "The backup folder %1 is not present: it was a drive of its own at "
                                "the last backup and is not mounted now. Nothing was backed up.")
                   .arg(QDir::toNativeSeparators(summary.absentFolder))
            << Qt::endl;
        return ExitProblem;
    }
    // Written only when the run found a record that differs from the stored one; a failure to
    // store it is printed to errors but leaves the exit status as it is.
    if (summary.mountRecord && *summary.mountRecord != options.mountRecord) {
        // The backups are made; only the next run's check of the drive is the weaker for it.
        try {
            StoredOptions(*settings).setMountRecord(*summary.mountRecord);
        } catch (const Failure& failure) {
            errors << failure.description() << Qt::endl;
        }
    }
    // With no entries run, the status is the whole output and the exit is success whatever the
    // verdict.
    if (summary.entries == 0) {
        out << summary.status << Qt::endl;
        return ExitSuccess;
    }
    // A run that ended before its entries, or had a problem no line has told, tells it by its
    // status.
    if (observer.finished() < summary.entries ||
        (summary.verdict != RunVerdict::Ok && observer.problems() == 0))
        observer.problem(summary.status);
    // E.g. 3 of 4 backed up, one problem and a history log give "Backed up 3 of 4 file(s); 1
    // problem(s); history log: PATH.".
    QString closing =
        QCoreApplication::translate("BackupNow", "Backed up %1 of %2 file(s)")
            .arg(QString::number(observer.backedUp()), QString::number(summary.entries));
    if (observer.problems() > 0)
        closing +=
            QCoreApplication::translate("BackupNow", "; %1 problem(s)").arg(observer.problems());
    if (!options.historyLogPath.isEmpty())
        closing += QCoreApplication::translate("BackupNow", "; history log: %1")
                       .arg(options.historyLogPath);
    out << closing << QStringLiteral(".") << Qt::endl;
    return summary.verdict == RunVerdict::Ok && observer.problems() == 0 ? ExitSuccess
                                                                         : ExitProblem;
}
