#include "failure_notices.h"

#include "backup/backup_runner.h"
#include "desktop_notifier.h"
#include "tray_icon.h"

FailureNotices::FailureNotices(BackupRunner& runner, TrayIcon& tray, QObject* parent)
    : QObject(parent)
    , m_tray(tray)
    , m_notifier(new DesktopNotifier(tray, this)) {
    connect(&runner, &BackupRunner::entryFinished, this,
            [this](const EntryResult& result) { m_announcer.entryFinished(result); });
    connect(&runner, &BackupRunner::finished, this, &FailureNotices::onRunFinished);
    connect(m_notifier, &DesktopNotifier::clicked, this, &FailureNotices::showWindowRequested);
}

void FailureNotices::onRunFinished(const RunSummary& summary) {
    const auto announcement = m_announcer.runFinished(summary);
    // A run that waits for its backup folder made no backup: the tip says so in its schedule
    // line, and the last result stays.
    if (summary.absentFolder.isEmpty())
        m_lastResult = summary.status;
    m_tray.setLastResult(m_lastResult, summary.verdict == RunVerdict::HadProblems);
    if (announcement)
        m_notifier->notify(announcement->title, announcement->body);
}
