#pragma once

#include "backup_folder.h"
#include "run_context.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The copy limits as one run applies them: each folder is read once, at the first file that
// prunes in it; each removal, and each removal that failed, is a history line; a failure is a
// problem of the run.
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

    // Prunes the stamped copies of fileName in folder (with its separator). newest names the
    // copy that holds the file as it is now: made by this run when madeNow.
    void pruneCopies(const QString& folder, const QString& fileName, const QString& newest,
                     bool madeNow, const QString& now, QStringList& lines);
    // Prunes the stamped archives in folder; newest as for pruneCopies.
    void pruneArchives(const QString& folder, const QString& newest, bool madeNow,
                       const QString& now, QStringList& lines);

private:
    const BackupFolder* listing(const QString& folder, const QString& now, QStringList& lines);
    void prune(const BackupFolder& folder, QList<NamedBackup> backups, const QString& what,
               const QString& newest, bool madeNow, const QString& now, QStringList& lines);
    // A line said once for key: once per process where the run remembers, else once per run.
    void notice(const QString& key, const QString& line, QStringList& lines);

    RunContext& m_run;
    const BackupNameReader m_names;
    const bool m_active;
    const bool m_limitsChanged;
    QHash<QString, std::optional<BackupFolder>> m_listings; // none: it could not be read
    QSet<QString> m_entries;                                // a listed file is never another's copy
    QSet<QString> m_sharedNames; // names of more than one listed file in the backup folder
    QSet<QString> m_notices;
};
