#pragma once

#include "refusals.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class BackupListModel;
class BackupListView;
class BusyState;
class Dialogs;
class FailureReporter;
class FolderScanner;
class QAbstractButton;
class SettingsStore;

// Connects the backup list's view and buttons to the list: adding files by dialog, a
// folder's files, dropped items and the sample files; removing, clearing and reordering.
class BackupListController : public QObject {
    Q_OBJECT
public:
    BackupListController(BackupListView* listView1, QAbstractButton* addFiles,
                         QAbstractButton* addFolder, QAbstractButton* clearList,
                         QAbstractButton* loadSamples, BackupListModel& list,
                         SettingsStore& settings, Dialogs& dialogs, FailureReporter& reporter,
                         BusyState& busy, QString programFolder, QObject* parent = nullptr);
    ~BackupListController() override;

    void addFiles();                           // PushButton7
    void addFolder();                          // PushButton4
    void clearList();                          // PushButton9
    void loadSamples();                        // PushButton10
    void addDropped(const QStringList& paths); // items dropped on ListView1
    void removeSelected();                     // double-click or Delete on ListView1

Q_SIGNALS:
    // A folder scan or a drop has put its last entry into the list.
    void scanFinished();

private:
    struct Job {
        bool endsBusy = false;
        Refusals refused;
    };

    void addFound(int job, const QStringList& paths);
    void finishJob(int job, const QStringList& badNames);
    void showRefusals(const Refusals& refused);

    QPointer<BackupListView> m_view;
    BackupListModel& m_list;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
    BusyState& m_busy;
    QString m_programFolder;
    FolderScanner* m_scanner;
    QHash<int, Job> m_jobs;
};
