#pragma once

#include "app/failure_report.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>

class FolderScanWorker;

// Runs folder scans on a worker thread, one after the other in the order they were asked
// for. Found paths come back in order, in batches, so the list grows while the scan goes on
// and the window stays responsive.
class FolderScanner : public QObject {
    Q_OBJECT
public:
    // Found paths are handed over in batches of at least kBatchSize, or when kBatchMilliseconds
    // have passed. Each hand-over makes the view lay out all its rows again, so a batch is also
    // at least as large as all before it together: the layouts of a whole scan then cost no
    // more than laying out its rows twice.
    static constexpr int kBatchSize = 2000;
    static constexpr int kBatchMilliseconds = 50;

    explicit FolderScanner(QObject* parent = nullptr);
    // Ends a running scan early and waits for the worker to stop.
    ~FolderScanner() override;

    // Queues the scan of folder's tree for files matching pattern; returns the job's number.
    int scanFolder(const QString& folder, const QString& pattern);
    // Queues dropped items: folders are scanned with every extension, other items pass as
    // they are.
    int scanDroppedItems(const QStringList& paths);

Q_SIGNALS:
    void pathsFound(int job, const QStringList& paths);
    void failureFound(const FailureReport& failure);
    // After the job's last batch: the paths whose names could not be held as text.
    void finished(int job, const QStringList& badNames);

private:
    QThread m_thread;
    FolderScanWorker* m_worker = nullptr;
    std::atomic_bool m_stop = false;
    int m_lastJob = 0;
};
