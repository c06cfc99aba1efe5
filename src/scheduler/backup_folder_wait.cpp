#include "backup_folder_wait.h"

#include "backup/folder_mount.h"
#include "backup/save_all.h"
#include "core/settings_store.h"

BackupFolderWait::BackupFolderWait(SettingsStore& settings, std::function<BackupOptions()> snapshot,
                                   QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_snapshot(std::move(snapshot))
    , m_record(settings.read(Settings::MountedPath)) {
    m_checkTimer.setInterval(1000);
    connect(&m_checkTimer, &QTimer::timeout, this, &BackupFolderWait::check);
}

void BackupFolderWait::prepare(BackupOptions& options) const {
    options.mountRecord = m_record;
}

void BackupFolderWait::runFinished(const RunSummary& summary) {
    m_folder = summary.absentFolder;
    if (isWaiting())
        m_checkTimer.start();
    else
        m_checkTimer.stop();
    if (!summary.mountRecord || *summary.mountRecord == m_record)
        return;
    m_record = *summary.mountRecord;
    m_settings.write(Settings::MountedPath, m_record);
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
    BackupOptions options = m_snapshot();
    prepare(options);
    if (!BackupFolderAbsent(options))
        Q_EMIT folderBack();
}
