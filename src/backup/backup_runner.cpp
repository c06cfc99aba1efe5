/*
 * Runs one backup at a time on a QThread made by start(). The worker calls SaveAll with a
 * RelayObserver that queues each report back to the runner's thread and polls m_stop. The queued
 * QThread::finished comes after every posted report, so onThreadFinished reads the summary and
 * emits finished last. The destructor stops and waits for any run still going.
 */
#include "backup_runner.h"

#include "save_all.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {
// Hands what the worker hears to the runner's own thread, where the runner emits it.
class RelayObserver : public RunObserver {
public:
    RelayObserver(BackupRunner* runner, const std::atomic<bool>& stop)
        : m_runner(runner)
        , m_stop(stop) {}

    void progress(int entry, int count, const QString& file, qint64 bytesDone) override {
        post([=](BackupRunner* r) { Q_EMIT r->progress(entry, count, file, bytesDone); });
    }
    void entryFinished(const EntryResult& result) override {
        post([=](BackupRunner* r) { Q_EMIT r->entryFinished(result); });
    }
    void failure(const FailureReport& report) override {
        post([=](BackupRunner* r) { Q_EMIT r->failureReported(report); });
    }
    bool stopRequested() const override { return m_stop.load(); }

private:
    // The report is captured by value and queued with the runner as context, so it is emitted on
    // the runner's thread in the order it was posted.
    template <typename F> void post(F&& emitter) {
        BackupRunner* runner = m_runner;
        QMetaObject::invokeMethod(
            runner, [runner, emitter = std::forward<F>(emitter)] { emitter(runner); },
            Qt::QueuedConnection);
    }

    BackupRunner* m_runner;
    const std::atomic<bool>& m_stop;
};
} // namespace

BackupRunner::BackupRunner(QObject* parent)
    : QObject(parent) {}

BackupRunner::~BackupRunner() {
    if (m_thread) {
        requestStop();
        m_thread->wait();
        delete m_thread;
    }
}

bool BackupRunner::start(const BackupOptions& options, QString* refusal) {
    if (m_running) {
        if (refusal)
            *refusal = tr("A backup is already running.");
        return false;
    }
    m_running = true;
    m_stop = false;
    BackupOptions runOptions = options;
    // The runner's own memory replaces any pointer in options, so what one run learns reaches the
    // next; only one run uses it at a time.
    runOptions.memory = &m_memory;
    m_thread = QThread::create([this, runOptions] {
        RelayObserver observer(this, m_stop);
        m_summary = SaveAll(runOptions, observer);
    });
    // Queued: QThread::finished comes from the worker, after everything it posted.
    connect(m_thread, &QThread::finished, this, &BackupRunner::onThreadFinished,
            Qt::QueuedConnection);
    Q_EMIT started(static_cast<int>(options.entries.size()));
    m_thread->start();
    return true;
}

void BackupRunner::requestStop() {
    m_stop = true;
}

bool BackupRunner::waitForFinished(int msecs) {
    return !m_thread || m_thread->wait(QDeadlineTimer(msecs));
}

void BackupRunner::onThreadFinished() {
    // QThread::finished is emitted from the worker before the thread has quite ended, so waiting
    // here keeps the delete from racing its end.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_running = false;
    Q_EMIT finished(m_summary);
}
