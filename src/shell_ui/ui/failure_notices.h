#pragma once

#include "shell_ui/failure_announcer.h"

#include <QObject>

class BackupRunner;
class DesktopNotifier;
class TrayIcon;

// Makes the runs' results known away from the window: the tray icon and its tip follow the
// last result, and a notification tells when backups start to fail, fail differently, or work
// again.
class FailureNotices : public QObject {
    Q_OBJECT
public:
    FailureNotices(BackupRunner& runner, TrayIcon& tray, QObject* parent = nullptr);

Q_SIGNALS:
    // A notification was clicked: the window is wanted.
    void showWindowRequested();

private:
    void onRunFinished(const RunSummary& summary);

    TrayIcon& m_tray;
    DesktopNotifier* m_notifier;
    FailureAnnouncer m_announcer;
    QString m_lastResult;
};
