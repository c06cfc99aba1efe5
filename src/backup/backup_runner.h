#pragma once

#include "app/failure_report.h"
#include "backup_options.h"
#include "run_memory.h"

#include <QObject>

#include <atomic>

class QThread;

// Runs SaveAll on a worker thread. Its signals are emitted on the thread that owns the runner
// (the UI thread), in the order the run produced them. One run at a time.
class BackupRunner : public QObject {
    Q_OBJECT
public:
    explicit BackupRunner(QObject* parent = nullptr);
    ~BackupRunner() override; // stops a run and waits for its end

    bool isRunning() const { return m_running; }
    // Starts a run over options; false, with the reason in refusal, while a run works.
    bool start(const BackupOptions& options, QString* refusal = nullptr);
    // Ends the run at its next safe point: no partial file under a final name, the archiver
    // ended and its temporary archive removed.
    void requestStop();
    // Blocks until the worker has ended, for the close sequence only.
    bool waitForFinished(int msecs);

Q_SIGNALS:
    void started(int entryCount);
    void progress(int entry, int count, const QString& file, qint64 bytesDone);
    void entryFinished(const EntryResult& result);
    void failureReported(const FailureReport& report);
    void finished(const RunSummary& summary);

private:
    void onThreadFinished();

    QThread* m_thread = nullptr;
    bool m_running = false;
    std::atomic<bool> m_stop = false;
    RunSummary m_summary; // written by the worker, read once it has ended
    RunMemory m_memory;   // used by one run at a time, on its worker
};
