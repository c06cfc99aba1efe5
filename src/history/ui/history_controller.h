#pragma once

#include "history_viewer.h"

#include <QObject>
#include <QPointer>

class BackupListModel;
class Dialogs;
class FailureReporter;
class QAbstractButton;
class QWidget;
struct WindowServices;

// The three history log commands: view (in the program's own viewer), copy to the clipboard,
// clear.
class HistoryController : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QAbstractButton* view;  // PushButton3
        QAbstractButton* copy;  // PushButton8
        QAbstractButton* clear; // PushButton12
    };

    HistoryController(const Controls& controls, BackupListModel& list,
                      const WindowServices& services, QObject* parent = nullptr);

    // Formed once at start-up; empty while the temporary folder cannot be used.
    void setHistoryLogPath(const QString& path) { m_logPath = path; }
    const QString& historyLogPath() const { return m_logPath; }
    // The viewer while it is open.
    HistoryViewer* viewer() const { return m_viewer; }

public Q_SLOTS:
    void viewHistoryLog();
    void copyHistoryToClipboard();
    void clearHistoryLog();

private:
    QWidget* m_window; // the viewer's owner
    BackupListModel& m_list;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
    QString m_logPath;
    QPointer<HistoryViewer> m_viewer;
};
