#pragma once

#include "backup/backup_options.h"
#include "change_watcher.h"
#include "countdown.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class BackupFolderWait;
class BackupRunner;
class BusyState;
class FailureReporter;
class StepGuard;
class StoredOptions;

// Auto backup, without a widget: whether it is on, the chosen interval, the countdown on a
// clock that counts suspend (a run that fell due meanwhile comes at the next tick), the run at
// work and its kind, the wait for a backup folder that is not present, the status line and the
// last result. Every run goes through the one BackupRunner; a request while it works is
// refused visibly. The interval and the switch are stored through the stored options. With
// auto backup on, the option to back up changed files watches the listed files beside the
// countdown; a run at work delays their run.
class Scheduler : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a clock that counts suspend (BootClockMilliseconds).
    using Clock = std::function<qint64()>;
    // What the next run is given, taken when it starts.
    using RunOptions = std::function<BackupOptions()>;

    enum class RunKind {
        None,
        Scheduled, // the countdown reached the interval
        BackupNow, // a person asked for it: the window is busy until it ends
        Changes,   // listed files changed a while ago
    };

    Scheduler(BackupRunner& runner, StoredOptions& options, BusyState& busy,
              FailureReporter& reporter, RunOptions runOptions, QObject* parent = nullptr);

    // The start-up's steps 184 to 198: the stored interval and whether auto backup is on.
    // Stores nothing.
    void restore(StepGuard& guard);

    // Selects the row at index (1-based) as start-up does: nothing is stored and the count
    // goes on. Throws Failure outside the interval table.
    void selectInterval(int index);
    // A person chose the row at index: it is stored and the countdown starts again.
    void chooseInterval(int index);
    int intervalIndex() const { return m_intervalIndex; }

    bool autoBackupOn() const { return m_autoBackupOn; }
    // Switches auto backup without storing it.
    void setAutoBackup(bool on);

    // The backup list as it stands, for the watch on changed files.
    void setListedFiles(const QStringList& files);
    // Whether changed files are watched for now: auto backup and the option are on.
    bool watching() const { return m_watching; }
    // What the result line says of listed files whose changes cannot be watched; empty when
    // every one is watched.
    QString watchNotice() const { return m_watchNotice; }

    RunKind runKind() const { return m_runKind; }
    // The status line: the countdown, a run at work, a result or why nothing runs.
    QString status() const { return m_status; }
    void setStatus(const QString& text);
    // The countdown's progress through the interval, in seconds.
    int elapsedSeconds() const { return m_elapsedSeconds; }
    int intervalSeconds() const { return m_intervalSeconds; }
    // The last run that reached its backup folder; empty until one ends.
    const std::optional<RunSummary>& lastRun() const { return m_lastRun; }
    // What the tray says of the schedule: when the next backup comes, or why none does.
    QString scheduleLine() const;

    // Close: the countdown ends; a run at work stops at its next safe point.
    void stopForClose();

    // Where tests take over time: the one-second timer that drives the ticks, and the clock
    // the countdown reads.
    struct TestSeam {
        QTimer& displayTimer;
        Clock& clock;
        BackupFolderWait& folderWait;
        ChangeWatcher& changes;
    };
    TestSeam testSeam() { return {m_displayTimer, m_clock, *m_folderWait, m_changes}; }

public Q_SLOTS:
    void tick();
    void backupNow();
    void toggleAutoBackup();

Q_SIGNALS:
    void statusChanged(const QString& status);
    void progressChanged(int elapsedSeconds, int intervalSeconds);
    void intervalChanged(int index);
    void autoBackupChanged(bool on);
    // When the next scheduled backup comes ("Next backup at 14:05:30"), or that none will.
    void scheduleChanged(const QString& line);
    void runningChanged(bool running);
    // Every run's end, and the end of one that reached its backup folder.
    void runFinished(const RunSummary& summary);
    void lastRunChanged(const RunSummary& summary);
    void watchNoticeChanged(const QString& notice);

private:
    void restartCountdown();
    void applyAutoBackup(bool on);
    // Starts a run of the given kind; false with the reason while another one works.
    bool startRun(RunKind kind, QString* refusal);
    bool startRun(RunKind kind, const BackupOptions& options, QString* refusal);
    void onRunProgress(int entry, int count);
    void onRunFinished(const RunSummary& summary);
    void onBackupFolderBack();
    void finishBackupNow(const QString& status);
    void setProgress(int elapsedSeconds, int intervalSeconds);
    // What the status line says when no result is on show.
    QString currentStatus() const;
    // The countdown's line, and how many files are watched when they are.
    QString withWatching(const QString& countdown) const;
    void updateWatching();
    void onWatchesChanged();
    // Starts a run over the changed files that are due, unless a run works or waits.
    void startChangeRunIfDue();

    BackupRunner& m_runner;
    StoredOptions& m_options;
    BusyState& m_busy;
    FailureReporter& m_reporter;
    RunOptions m_runOptions;
    Clock m_clock;
    Countdown m_countdown;
    ChangeWatcher m_changes;
    QStringList m_listedFiles;
    // A list changed in many steps (a folder scan) re-targets the watches once.
    QTimer m_retargetTimer;
    bool m_watching = false;
    QString m_watchNotice;
    BackupFolderWait* m_folderWait;
    QTimer m_displayTimer;
    // A run's result stays on show this long, then the status says what is true then.
    QTimer m_resultTimer;
    bool m_autoBackupOn = false;
    int m_intervalIndex = 0; // 1-based; 0 until start-up selects a row
    RunKind m_runKind = RunKind::None;
    QString m_status;
    int m_elapsedSeconds = 0;
    int m_intervalSeconds = 0;
    std::optional<RunSummary> m_lastRun;
};
