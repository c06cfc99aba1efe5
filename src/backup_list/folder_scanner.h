#pragma once

#include "core/failure_report.h"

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
    // Found paths are handed over every kBatchMilliseconds, and at the end. Each hand-over
    // costs the window a layout and a repaint of the list, whatever its size, so a fast scan
    // hands over once and a long one a few times a second. A batch never outgrows the list.
    static constexpr int kBatchMilliseconds = 50;
    static constexpr int kBatchSize = 32767;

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
