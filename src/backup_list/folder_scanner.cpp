/*
 * Runs each scan request on a thread of its own. scanFolder and scanDroppedItems give the job a
 * number and queue a call to the worker. The worker lives on that thread, so queued jobs run one
 * at a time in the order they were posted. The worker gathers found paths into a batch and sends
 * batches, failures and the job's end as its own signals, which the scanner passes on to its
 * receivers. The stop flag is shared by reference between scanner and worker, and in this code
 * only the destructor sets it.
 */
#include "folder_scanner.h"

#include "folder_scan.h"

#include <QElapsedTimer>

#include <functional>
#include <utility>

// Lives on the scanner's thread; every job runs to its end there.
class FolderScanWorker : public QObject {
    Q_OBJECT
public:
    explicit FolderScanWorker(const std::atomic_bool& stop)
        : m_stop(stop) {}

    // Runs one job to its end: scan gets a context whose path callback fills the batch. After scan
    // returns, the last batch is handed over before finished, so a receiver sees every pathsFound
    // of the job before its finished.
    void run(int job, const std::function<void(ScanContext&)>& scan) {
        // Reports travel to the window as signals; the worker never waits for a person.
        struct Forwarder : FailureReporter {
            FolderScanWorker& worker;
            explicit Forwarder(FolderScanWorker& w)
                : worker(w) {}
            void report(const FailureReport& failure) override {
                Q_EMIT worker.failureFound(failure);
            }
        } forwarder{*this};

        QStringList batch;
        QElapsedTimer age;
        age.start();
        // std::exchange emits the filled list and leaves batch empty in one step. The clock
        // restarts even when nothing was sent, so the next batch's age counts from this hand-over.
        const auto handOver = [&] {
            if (!batch.isEmpty())
                Q_EMIT pathsFound(job, std::exchange(batch, {}));
            age.restart();
        };
        ScanContext context{
            forwarder,
            [&](const QString& path) {
                // Example: if 50 ms have passed by the 64th path, those 64 go at once; if not, the
                // clock is next read at the 128th path. A batch that reaches kBatchSize goes at
                // once, whatever its age.
                batch.append(path);
                // The clock is read now and then, not for every path.
                if (batch.size() >= FolderScanner::kBatchSize ||
                    (batch.size() % 64 == 0 && age.elapsed() >= FolderScanner::kBatchMilliseconds))
                    handOver();
            },
            &m_stop};
        // The scanner's stop flag reaches the scan through the context; here it is set only while
        // the scanner is being destroyed.
        scan(context);
        handOver();
        Q_EMIT finished(job, context.badNames);
    }

Q_SIGNALS:
    void pathsFound(int job, const QStringList& paths);
    void failureFound(const FailureReport& failure);
    void finished(int job, const QStringList& badNames);

private:
    const std::atomic_bool& m_stop;
};

FolderScanner::FolderScanner(QObject* parent)
    : QObject(parent)
    , m_worker(new FolderScanWorker(m_stop)) {
    m_thread.setObjectName(QStringLiteral("FolderScan"));
    // The worker must be moved before the thread starts: its slots, and every lambda queued to it,
    // then run on m_thread.
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &FolderScanWorker::pathsFound, this, &FolderScanner::pathsFound);
    connect(m_worker, &FolderScanWorker::failureFound, this, &FolderScanner::failureFound);
    connect(m_worker, &FolderScanWorker::finished, this, &FolderScanner::finished);
    m_thread.start();
}

FolderScanner::~FolderScanner() {
    // The stop flag is set first so a running scan can end early. quit then ends the thread's
    // loop, and wait blocks until it has, so the worker is deleted only when no job can still be
    // using it.
    m_stop = true;
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

int FolderScanner::scanFolder(const QString& folder, const QString& pattern) {
    // Job numbers start at 1 and rise with each call, counted on the caller's thread.
    const int job = ++m_lastJob;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, job, folder, pattern] {
        // The outer lambda holds its own copies of folder and pattern, and the inner one captures
        // them by reference. This holds because run returns before the outer lambda ends.
        worker->run(job, [&](ScanContext& context) { ScanFolderTree(folder, pattern, context); });
    });
    return job;
}

int FolderScanner::scanDroppedItems(const QStringList& paths) {
    const int job = ++m_lastJob;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, job, paths] {
        worker->run(job, [&](ScanContext& context) { ScanDroppedItems(paths, context); });
    });
    return job;
}

#include "folder_scanner.moc"
