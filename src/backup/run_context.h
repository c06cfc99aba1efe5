#pragma once

#include "core/step_guard.h"
#include "run_observer.h"

// What the per-file and the zip run share: the guard of their numbered steps, the history
// lines, the count of problems and the run's status text.
class RunContext : private FailureReporter {
public:
    RunContext(const BackupOptions& options, RunObserver& observer);

    const BackupOptions& options;
    RunObserver& observer;
    StepGuard guard;
    int problems = 0;
    bool stopped = false;
    int failedSteps = 0;
    qint64 bytesDone = 0;
    QString logProblem;  // why a history line could not be written; empty while all were
    QString logNotMoved; // why the full log could not be moved to the old log's name

    int count() const { return static_cast<int>(options.entries.size()); }
    QString now() const;
    bool stopRequested();
    // Appends history lines at the given step; a run without a log path writes none.
    void log(int step, const QStringList& lines);
    void log(int step, const QString& line) { log(step, QStringList{line}); }
    // Tells the observer now, and the status at the end.
    void notice(const QString& text);
    RunSummary summary() const;

private:
    QStringList m_notices;
    void report(const FailureReport& failure) override {
        ++failedSteps;
        observer.failure(failure);
    }
};

// Why path cannot be backed up ("source file not found", "not a regular file"); empty when
// it is a regular file.
QString SourceProblem(const QString& path);
