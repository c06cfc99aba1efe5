#pragma once

#include "backup/backup_options.h"
#include "countdown.h"

#include <QObject>
#include <QTimer>

#include <functional>

class BackupFolderWait;
class BackupRunner;
class BusyState;
class FailureReporter;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QTreeWidget;
class StatusFrame;
class StepGuard;
class StoredOptions;
struct RunSummary;

// Auto backup: the interval list, the countdown, the on/off switch and Backup Now. Whether
// auto backup is on and which interval is chosen live here; the widgets only show them. Every
// run goes through the one BackupRunner; a request while it works is refused visibly.
class SchedulerController : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a clock that counts suspend (BootClockMilliseconds).
    using Clock = std::function<qint64()>;

    struct Controls {
        QTreeWidget* intervalList;        // ListView2
        QAbstractButton* switchButton;    // PushButton5
        QAbstractButton* backupNowButton; // PushButton6
        StatusFrame* statusFrame;         // Frame1: its title is the status line
        QProgressBar* progressBar;        // ProgressBar1
    };

    SchedulerController(const Controls& controls, BackupRunner& runner, BusyState& busy,
                        FailureReporter& reporter, StoredOptions& options,
                        std::function<BackupOptions()> snapshot, QObject* parent = nullptr);

    // The start-up's steps 148 to 198: the interval list, the stored interval and whether auto
    // backup is on. Stores nothing and restarts no countdown.
    void restoreSettings(StepGuard& guard);

    // The parts of that start-up, each one step.
    void addIntervalColumn();
    void addIntervalRow(int index);    // 1-based row of the interval table
    void selectIntervalRow(int index); // throws Failure outside 1..15
    void setAutoBackup(bool on);       // without storing it
    bool autoBackupOn() const { return m_autoBackupOn; }
    int intervalIndex() const { return m_intervalIndex; }

    // Close: no run can start any more; a run at work stops at its next safe point.
    void stopForClose();

    QString status() const;
    void setStatus(const QString& text);
    // The last run's result, shown below the progress bar until the next run ends.
    QString lastResult() const;

    // Where tests take over time: the one-second timer that draws the countdown, and the
    // clock the countdown reads.
    struct TestSeam {
        QTimer& displayTimer;
        Clock& clock;
        BackupFolderWait& folderWait;
    };
    TestSeam testSeam() { return {m_displayTimer, m_clock, *m_folderWait}; }

public Q_SLOTS:
    void tick();
    void backupNow();
    void toggleAutoBackup();

Q_SIGNALS:
    void autoBackupChanged(bool on);
    // When the next scheduled backup comes ("Next backup at 14:05:30"), or that none will.
    void scheduleChanged(const QString& line);

private:
    enum class RunKind { None, Scheduled, Manual };

    // The person chose the row at index: it is stored and the countdown starts again.
    void chooseInterval(int index);
    void onIntervalSelectionChanged();
    void restartCountdown();
    // What the tray says of the schedule: when the next backup comes, or why none does.
    QString scheduleLine() const;
    void applyAutoBackup(bool on);
    // Starts a run of the given kind; false with the reason while another one works.
    bool startRun(RunKind kind, QString* refusal);
    void onRunProgress(int entry, int count);
    void onRunFinished(const RunSummary& summary);
    void onBackupFolderBack();
    void finishManualRun(const RunSummary& summary);
    // What the status line says when no result is on show.
    QString currentStatus() const;
    void showLastResult(const RunSummary& summary);

    Controls m_controls;
    BackupRunner& m_runner;
    BusyState& m_busy;
    FailureReporter& m_reporter;
    StoredOptions& m_options;
    std::function<BackupOptions()> m_snapshot;
    Clock m_clock;
    Countdown m_countdown;
    BackupFolderWait* m_folderWait;
    QTimer m_displayTimer;
    // A run's result stays on show this long, then the status says what is true then.
    QTimer m_resultTimer;
    // The result stays here while the status line goes back to the countdown.
    QLabel* m_resultMark;
    QLabel* m_resultLabel;
    bool m_autoBackupOn = false;
    int m_intervalIndex = 0; // 1-based; 0 until start-up selects a row
    bool m_selectingByProgram = false;
    RunKind m_runKind = RunKind::None;
};
