#pragma once

#include "backup/backup_options.h"

#include <QObject>
#include <QTimer>

#include <functional>

class StoredOptions;

// The backup folder that a run found not present (a drive's mount point without its drive):
// what the last run that reached the folder found of it goes with every run in the stored
// options, and while a run waits for the folder a look every second tells when it is back.
class BackupFolderWait : public QObject {
    Q_OBJECT
public:
    // snapshot gives the options a run would start with now; the folder may have changed.
    BackupFolderWait(StoredOptions& options, std::function<BackupOptions()> snapshot,
                     QObject* parent = nullptr);

    // Each run's end: a run refused for its folder starts the wait, any other ends it, and what
    // a run found of the folder it reached is stored. Throws Failure when that cannot be
    // stored; the wait is settled first.
    void runFinished(const RunSummary& summary);
    // No more looks until a run waits again: auto backup switched off, or the window closes.
    void stop();

    bool isWaiting() const { return !m_folder.isEmpty(); }
    // "Waiting for the backup folder ...", while waiting.
    QString status() const;

public Q_SLOTS:
    // The once-a-second look: two stats, no watch, as a mount point without its drive is
    // only a folder of the disk above it.
    void check();

Q_SIGNALS:
    // The folder is present again (or the options no longer use it): a run may start.
    void folderBack();

public:
    // Where tests take over time: the one-second timer of the looks.
    struct TestSeam {
        QTimer& checkTimer;
    };
    TestSeam testSeam() { return {m_checkTimer}; }

private:
    StoredOptions& m_options;
    std::function<BackupOptions()> m_snapshot;
    QString m_folder; // the folder waited for; empty while no run waits
    QTimer m_checkTimer;
};
