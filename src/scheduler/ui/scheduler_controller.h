#pragma once

#include <QObject>

class LastResultLine;
class QAbstractButton;
class QProgressBar;
class QTreeWidget;
class Scheduler;
class StatusFrame;
class StepGuard;

// Binds the schedule's widgets to the Scheduler: the interval list, the auto-backup switch,
// Backup Now, the status frame with the last result, and the progress bar.
class SchedulerController : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QTreeWidget* intervalList;         // ListView2
        QAbstractButton* autoBackupButton; // PushButton5
        QAbstractButton* backupNowButton;  // PushButton6
        StatusFrame* statusFrame;          // Frame1: its title is the status line
        QProgressBar* progressBar;         // ProgressBar1
        LastResultLine* lastResult;
    };

    SchedulerController(const Controls& controls, Scheduler& scheduler, QObject* parent = nullptr);

    // The start-up's steps 148 to 198: the interval list's rows, then the schedule's own.
    void restoreSettings(StepGuard& guard);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectRow(int index);
    void onSelectionChanged();
    void showStatus();
    void showProgress();
    // Drawing the count every second is nearly all the program does while it waits: a window
    // that is minimised or in the tray is drawn when it comes back.
    bool onScreen() const;

    Controls m_controls;
    Scheduler& m_scheduler;
    bool m_selectingByProgram = false;
};
