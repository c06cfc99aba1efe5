#pragma once

#include "backup_options.h"
#include "restore.h"
#include "versions.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QString>

#include <functional>

class QThread;

// The versions of one file as a table: Modified, Size, Backup made, Where.
class VersionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Modified, Size, Made, Where, ColumnCount };

    VersionTableModel(const QLocale& locale, QObject* parent = nullptr);

    void setVersions(const QList<BackupVersion>& versions);
    const QList<BackupVersion>& versions() const { return m_versions; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // How a version's content time and place read on the screen and in questions.
    QString modifiedText(const BackupVersion& version) const;
    static QString whereText(const BackupVersion& version);

private:
    QLocale m_locale;
    QList<BackupVersion> m_versions;
};

// The versions of one file, found and restored on a thread of their own, so that a window never
// waits on the disk. One task at a time: each ends with its own signal, delivered on the thread
// that owns the session, and none after the session is gone.
class VersionsSession : public QObject {
    Q_OBJECT
public:
    VersionsSession(const QString& file, const BackupOptions& options, QObject* parent = nullptr);
    ~VersionsSession() override; // waits for a task that still works

    const QString& file() const { return m_file; }
    VersionTableModel& table() { return m_table; }
    // Places that could not be read at the last look, each with why.
    const QStringList& problems() const { return m_problems; }
    bool isWorking() const { return m_thread != nullptr; }

    // Each returns false, doing nothing, while another task works.
    bool refresh(const BackupOptions& options);
    bool restoreAsCopy(int row);
    bool restoreOverOriginal(int row);
    bool openReadOnly(int row);

Q_SIGNALS:
    void workingChanged(bool working);
    void listed();
    void restored(const RestoreOutcome& outcome, bool overOriginal);
    void openedReadOnly(const QString& copy, const QString& problem);

private:
    template <typename Result>
    bool start(std::function<Result()> work, std::function<void(Result&&)> done);

    const QString m_file;
    BackupOptions m_options;
    VersionTableModel m_table;
    QStringList m_problems;
    QThread* m_thread = nullptr;
};
