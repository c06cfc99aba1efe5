#pragma once

#include "backup_list/refusals.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class BackupListModel;
class BackupListView;
class BusyState;
class Dialogs;
class FailureReporter;
class FolderScanner;
class QAbstractButton;
class SettingsStore;
class StepGuard;
struct WindowServices;

// Connects the backup list's view and buttons to the list: adding files by dialog, a
// folder's files, dropped items and the sample files; removing, clearing and reordering.
class BackupListController : public QObject {
    Q_OBJECT
public:
    struct Controls {
        BackupListView* view;         // ListView1
        QAbstractButton* addFiles;    // PushButton7
        QAbstractButton* addFolder;   // PushButton4
        QAbstractButton* clearList;   // PushButton9
        QAbstractButton* loadSamples; // PushButton10
    };

    BackupListController(const Controls& controls, BackupListModel& list,
                         const WindowServices& services, QObject* parent = nullptr);
    ~BackupListController() override;

    // The start-up's steps 130 to 136: the file column, then the stored list ("Files").
    void restoreSettings(StepGuard& guard);
    // From now on every change of the list is stored within a second: one write for a burst.
    void storeChanges();
    // Stores the list at once, as steps 100 and 108 of guard (the close, the session's end).
    void storeList(StepGuard& guard);

    void addFiles();
    void addFolder();
    void clearList();
    void loadSamples();
    void addDropped(const QStringList& paths); // items dropped on the list
    void removeSelected();                     // double-click or Delete on the list

Q_SIGNALS:
    // A folder scan or a drop has put its last entry into the list.
    void scanFinished();
    // The list asks for the versions of entry, or to show where its backups go.
    void versionsRequested(const QString& entry);
    void showBackupFolderRequested(const QString& entry);

private:
    struct Job {
        bool endsBusy = false;
        Refusals refused;
    };

    void addFound(int job, const QStringList& paths);
    void finishJob(int job, const QStringList& badNames);
    void showRefusals(const Refusals& refused);
    // The selected entry; empty when none is.
    QString selectedEntry() const;

    QPointer<BackupListView> m_view;
    BackupListModel& m_list;
    SettingsStore& m_settings;
    // Stores the list a second after the last of a burst of changes, so a killed or
    // logged-out program loses nothing.
    QTimer m_storeTimer;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
    BusyState& m_busy;
    QString m_programFolder;
    FolderScanner* m_scanner;
    QHash<int, Job> m_jobs;
};
