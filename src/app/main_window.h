#pragma once

#include "backup/backup_options.h"
#include "core/run_environment.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class MainWindow;
}
class BackupFolderField;
class BackupListController;
class BackupListModel;
class BackupRunner;
class BusyState;
class ChromeController;
class CopyLimitChoices;
class Dialogs;
class FailureReporter;
class HistoryController;
class OptionSwitches;
class Scheduler;
class SchedulerController;
class SettingsStore;
class StoredOptions;
class TrayIcon;
class VersionsWindow;

// The main window and the program's composition root: it builds the window, creates one
// controller per subsystem, and runs the start-up and close sequences in their fixed order.
// Its controls keep their earlier names as object names (a skin's style sheet and the tests
// find them so); in code they go by what they are.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The window asks people through dialogs and reports failures through reporter; both are
    // the real Qt ones unless a test passes its own.
    explicit MainWindow(Dialogs* dialogs = nullptr, FailureReporter* reporter = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence, then shows the window (hidden in the tray when asked).
    void start();
    // Shows and raises the window, also when it is hidden in the tray.
    void restoreFromTray();

    // What tests drive and look at besides the widgets, which they find by their names.
    struct TestSeam {
        BackupListModel& backupList;
        Scheduler& scheduler;
        HistoryController& history;
        TrayIcon& tray;
        BackupRunner& runner;
    };
    TestSeam testSeam();
    // Closing ends the program; tests keep it running.
    void setQuitOnClose(bool quit) { m_quitOnClose = quit; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The start-up sequence: every controller restores its settings, in the fixed order.
    void restoreSettings();
    void storeBeforeClose();
    void hideToTrayOnFirstMinimise();
    // Counts as the first minimise and says so in a balloon; false where there is no tray.
    bool hideInTray();
    void visitHomePageNowAndThen();
    // Gives the window its first size; on a screen too small for everything the options fold
    // away behind a button, so the list, the schedule and the status stay in sight.
    void fitToScreen();
    void showFoldedOptions(bool shown);
    // What the screen leaves for the window, its frame and the desktop's panels set aside.
    QSize roomOnScreen() const;
    void showTemporaryFolderProblem(const QString& problem);
    // What the next run would be given: the list, the options and the folder as shown now.
    BackupOptions runOptions() const;
    // The versions window of entry, one per entry.
    void showVersions(const QString& entry);
    // The folder entry's backups go to, in the desktop's file manager.
    void showBackupFolderOf(const QString& entry);

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<Dialogs> m_ownDialogs;
    std::unique_ptr<FailureReporter> m_ownReporter;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
    std::unique_ptr<SettingsStore> m_settings;
    StoredOptions* m_options;
    BusyState* m_busy;
    BackupListModel* m_list;
    BackupRunner* m_runner;
    TrayIcon* m_tray;
    OptionSwitches* m_switches = nullptr;
    CopyLimitChoices* m_limitChoices = nullptr;
    Scheduler* m_scheduler = nullptr;
    SchedulerController* m_scheduleControls = nullptr;
    HistoryController* m_history = nullptr;
    ChromeController* m_chrome = nullptr;
    BackupFolderField* m_folderField = nullptr;
    BackupListController* m_listController = nullptr;
    RunEnvironment m_environment;
    QHash<QString, QPointer<VersionsWindow>> m_versionWindows;
    bool m_hiddenToTray = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_quitOnClose = true;
};
