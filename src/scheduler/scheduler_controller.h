#pragma once

#include "backup/backup_options.h"
#include "countdown.h"

#include <QObject>
#include <QTimer>

#include <functional>

class BackupRunner;
class BusyState;
class FailureReporter;
class QAbstractButton;
class QGroupBox;
class QProgressBar;
class QTreeWidget;
class SettingsStore;
struct RunSummary;

// Auto backup: the interval list, the one-second countdown, the on/off switch and Backup Now.
// Every run goes through the one BackupRunner; a request while it works is refused visibly.
class SchedulerController : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QTreeWidget* listView2;        // the interval list
        QAbstractButton* switchButton; // PushButton5
        QAbstractButton* backupNow;    // PushButton6
        QGroupBox* frame1;             // its title is the status line
        QProgressBar* progressBar1;
    };

    SchedulerController(const Controls& controls, BackupRunner& runner, BusyState& busy,
                        FailureReporter& reporter, SettingsStore& settings,
                        std::function<BackupOptions()> snapshot, QObject* parent = nullptr);

    // Start-up: the interval list's column and rows, and the stored selection.
    void addIntervalColumn();
    void addIntervalRow(int index);    // 1-based row of the interval table
    void selectIntervalRow(int index); // throws Failure outside 1..15
    void setAutoBackup(bool on);       // sets caption, timer and (when off) the status
    bool autoBackupOn() const { return m_timer.isActive(); }

    // Close: no run can start any more; a run at work stops at its next safe point.
    void stopForClose();

    QString status() const;
    void setStatus(const QString& text);
    QTimer& timer1() { return m_timer; }

public Q_SLOTS:
    void tick();
    void backupNow();
    void toggleAutoBackup();

private:
    enum class RunKind { None, Scheduled, Manual };

    void onIntervalClicked();
    // Starts a run of the given kind; false with the reason while another one works.
    bool startRun(RunKind kind, QString* refusal);
    void onRunProgress(int entry, int count);
    void onRunFinished(const RunSummary& summary);
    void finishManualRun(const RunSummary& summary);
    int selectedIntervalSeconds() const;

    Controls m_controls;
    BackupRunner& m_runner;
    BusyState& m_busy;
    FailureReporter& m_reporter;
    SettingsStore& m_settings;
    std::function<BackupOptions()> m_snapshot;
    Countdown m_countdown;
    QTimer m_timer;
    RunKind m_runKind = RunKind::None;
    QString m_statusBeforeManualRun;
    int m_lastIntervalRow = -1;
};
