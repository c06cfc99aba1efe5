#pragma once

#include "backup_folder.h"
#include "copy_limits.h"
#include "run_context.h"
#include "run_memory.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The copy limits as one run applies them: each folder is read at most once, at the first file
// that prunes in it, and not at all while the process knows it from an earlier run and nothing
// else changed it since; each removal, and each removal that failed, is a history line; a
// failure is a problem of the run.
class RunPruning {
public:
    explicit RunPruning(RunContext& run);
    ~RunPruning();
    RunPruning(const RunPruning&) = delete;
    RunPruning& operator=(const RunPruning&) = delete;

    bool active() const { return m_active; }
    // Whether a file that got no new copy is pruned too: the limits changed since this
    // process last pruned.
    bool prunesUnchanged() const { return m_active && m_limitsChanged; }

    // Called before the run first writes into folder (with its separator): what the process
    // knows of it is kept only while the folder is as the last run that pruned in it left it.
    void folderMet(const QString& folder);

    // The backups in folder as this run knows them without reading it (read for pruning, or
    // known from an earlier run and unchanged since); null when it does not.
    const BackupFolder* knownListing(const QString& folder) const;
    // The run read folder for its own use: pruning reads it no second time.
    void adoptListing(const QString& folder, const BackupFolder& backups);

    // Chooses which stamped copies of fileName in folder (with its separator) go. newest names
    // the copy that holds the file as it is now: made by this run when madeNow.
    void pruneCopies(const QString& folder, const QString& fileName, const QString& newest,
                     bool madeNow, const QString& now, QStringList& lines);
    // Chooses which stamped archives in folder go; newest as for pruneCopies.
    void pruneArchives(const QString& folder, const QString& newest, bool madeNow,
                       const QString& now, QStringList& lines);
    // Removes what was chosen, many at once where there are many: on a disk where each removal
    // waits for the disk, one after another they took longer than the rest of the run.
    void removeChosen(const QString& now, QStringList& lines);

private:
    const ListedFiles& listed();

    struct Removal {
        QString folder;
        QString fileName; // empty for an archive
        NamedBackup backup;
        QString path;
        std::optional<BackupRemoval> done; // none: it failed
        QString reason;
    };

    BackupFolder* listing(const QString& folder, const QString& now, QStringList& lines);
    // Chooses which of the backups of fileName in folder go; returns the others.
    QList<NamedBackup> prune(const BackupFolder& folder, const QString& fileName,
                             QList<NamedBackup> backups, const QString& newest, bool madeNow,
                             const QString& now, QStringList& lines);
    // A line said once for key: once per process where the run remembers, else once per run.
    void notice(const QString& key, const QString& line, QStringList& lines);

    RunContext& m_run;
    const BackupNameReader m_names;
    const bool m_active;
    const bool m_limitsChanged;
    // The folders this run pruned in: none where it could not be read.
    QHash<QString, std::optional<BackupFolder>> m_listings;
    // What the process knows of folders; null where it remembers nothing.
    QHash<QString, PrunedFolder>* m_known;
    QSet<QString> m_met;
    const ListedFiles* m_listed = nullptr;
    std::optional<ListedFiles> m_ownListed; // where the process remembers nothing
    QSet<QString> m_notices;
    QList<Removal> m_chosen;
};
