#pragma once

#include "backup_names.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A backup that a folder holds, known by its name.
struct NamedBackup {
    QString name; // its file name in the folder
    NameStamp stamp;
};

// One read of a folder: which of its regular files are backups by the program's own names,
// and of which file name; links, folders and other kinds of file never are. A run that looks
// up the backups of many files reads each folder once and asks this.
class BackupFolder {
public:
    BackupFolder() = default;
    // Reads folder now; a missing folder holds no backups. With onlyFileName, only that file's
    // copies and the archives are read, far quicker in a large folder. Throws Failure when it
    // cannot be read.
    BackupFolder(const QString& folder, const BackupNameReader& names,
                 const QString& onlyFileName = {});

    // The folder with its trailing separator.
    const QString& folder() const { return m_folder; }
    QString pathOf(const NamedBackup& backup) const { return m_folder + backup.name; }

    // The per-file copies of a file called fileName (plain and stamped), in no order.
    QList<NamedBackup> copiesOf(const QString& fileName) const { return m_copies.value(fileName); }
    // The archives: "Backup.zip" and the stamped ones, in no order.
    const QList<NamedBackup>& archives() const { return m_archives; }
    // The files under a run's temporary names (a whole folder's read only), so that a run need
    // not read the folder again to find a killed run's leftovers.
    const QStringList& temporaries() const { return m_temporaries; }

    // What the folder holds after the caller changed it, so that a read serves many runs.
    void setCopiesOf(const QString& fileName, QList<NamedBackup> copies) {
        m_copies.insert(fileName, std::move(copies));
    }
    void setArchives(QList<NamedBackup> archives) { m_archives = std::move(archives); }

private:
    QString m_folder;
    QHash<QString, QList<NamedBackup>> m_copies; // by the file name they are backups of
    QList<NamedBackup> m_archives;
    QStringList m_temporaries;
};
