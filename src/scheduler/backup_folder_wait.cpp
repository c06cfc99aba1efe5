/*
 * Keeps the absent folder from each run's summary; while one is kept, a one-second timer calls
 * check(), which asks the snapshot's options whether the folder is present and emits folderBack()
 * when it is. runFinished() also stores a mount record that differs from the stored one.
 */
#include "backup_folder_wait.h"

#include "backup/folder_mount.h"
#include "backup/save_all.h"
#include "options/stored_options.h"

BackupFolderWait::BackupFolderWait(StoredOptions& options, std::function<BackupOptions()> snapshot,
                                   QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_snapshot(std::move(snapshot)) {
    m_checkTimer.setInterval(1000);
    connect(&m_checkTimer, &QTimer::timeout, this, &BackupFolderWait::check);
}

void BackupFolderWait::runFinished(const RunSummary& summary) {
    m_folder = summary.absentFolder;
    if (isWaiting())
        m_checkTimer.start();
    else
        m_checkTimer.stop();
    // Storing the record only when it differs avoids a store write after each run.
    if (summary.mountRecord && *summary.mountRecord != m_options.mountRecord())
        m_options.setMountRecord(*summary.mountRecord);
}

void BackupFolderWait::stop() {
    m_folder.clear();
    m_checkTimer.stop();
}

QString BackupFolderWait::status() const {
    return isWaiting() ? BackupFolderWaitingText(m_folder) : QString();
}

void BackupFolderWait::check() {
    if (!isWaiting())
        return;
    if (!BackupFolderAbsent(m_snapshot()))
        Q_EMIT folderBack();
}
