#pragma once

#include "backup/backup_options.h"
#include "backup/restore.h"

#include <QDialog>

#include <functional>

class BackupRunner;
class Dialogs;
class QLabel;
class QPushButton;
class QTableView;
class VersionsSession;

// The versions of one listed file: a table (Modified, Size, Backup made, Where), newest content
// first, and Open, Show in Folder, Restore as Copy (the default), Restore Over Original… and
// Close. It looks again when a run ends. A restore waits for a run that writes: its buttons are
// off meanwhile, and the window says why.
class VersionsWindow : public QDialog {
    Q_OBJECT
public:
    // options gives the run options as they are at each look, so the window follows changes.
    VersionsWindow(const QString& file, std::function<BackupOptions()> options,
                   BackupRunner& runner, Dialogs& dialogs, QWidget* parent = nullptr);
    ~VersionsWindow() override;

    const QString& file() const { return m_file; }
    // Looks for the versions again; one look at a time.
    void refresh();

Q_SIGNALS:
    // After each look, once the table shows what it found.
    void listed();
    // After each restore, with what it did.
    void restored(const RestoreOutcome& outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int selectedRow() const;
    void openSelected();
    void showSelectedInFolder();
    void restoreSelectedAsCopy();
    void restoreSelectedOverOriginal();
    void showListed();
    void showRestored(const RestoreOutcome& outcome, bool overOriginal);
    void updateButtons();
    void setStatus(const QString& text);

    const QString m_file;
    const std::function<BackupOptions()> m_options;
    BackupRunner& m_runner;
    Dialogs& m_dialogs;
    VersionsSession* m_session;
    QTableView* m_table;
    QLabel* m_status;
    QPushButton* m_open;
    QPushButton* m_showInFolder;
    QPushButton* m_restoreAsCopy;
    QPushButton* m_restoreOver;
    QString m_restoredCopy;   // the last copy restored, for the status line's link
    bool m_lookAgain = false; // a run ended while a task worked
};
