#pragma once

#include <QObject>

class BackupListModel;
class Dialogs;
class FailureReporter;
class QAbstractButton;

// The three history log commands: view, copy to the clipboard, clear.
class HistoryController : public QObject {
    Q_OBJECT
public:
    HistoryController(QAbstractButton* view /*PushButton3*/, QAbstractButton* copy /*PushButton8*/,
                      QAbstractButton* clear /*PushButton12*/, BackupListModel& list,
                      Dialogs& dialogs, FailureReporter& reporter, QObject* parent = nullptr);

    // Formed once at start-up; empty while the temporary folder cannot be used.
    void setHistoryLogPath(const QString& path) { m_logPath = path; }
    const QString& historyLogPath() const { return m_logPath; }

public Q_SLOTS:
    void viewHistoryLog();
    void copyHistoryToClipboard();
    void clearHistoryLog();

private:
    BackupListModel& m_list;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
    QString m_logPath;
};
