#pragma once

#include "naming.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct RunMemory;

// Where per-file backups go. A zip run always uses the fixed folder.
enum class DestinationChoice {
    None,
    FixedFolder, // the destination folder
    FileFolder,  // the folder that holds each file
};

// How many stamped copies of each file (or stamped archives) the runs keep, and for how many
// days; 0: no limit of that kind.
struct CopyLimits {
    int copies = 0;
    int days = 0;

    bool any() const { return copies > 0 || days > 0; }
    bool operator==(const CopyLimits&) const = default;
};

// Everything one run needs, copied on the UI thread when the run starts.
struct BackupOptions {
    QStringList entries;
    bool zipMode = false;
    bool stamp = false;
    DestinationChoice destination = DestinationChoice::None;
    StampForm stampForm = StampForm::None;
    // As the person gave it; the run adds the trailing separator for its own use.
    QString destinationFolder;
    QString temporaryFolder; // empty when unusable: then no zip run and no history log
    QString programFolder;   // where 7za may lie
    QString historyLogPath;  // empty: no history lines
    // Called on the thread that runs the backup.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    QLocale locale;
    // How long a zip run waits for another process's run to free the work folder.
    int workFolderWaitMsecs = 120000;
    // What earlier runs of this process made; null: nothing is remembered.
    RunMemory* memory = nullptr;
    // The stored MountRecord of the last run that reached the backup folder; empty: none.
    QString mountRecord;
    // Applied only where the run stamps its backups.
    CopyLimits limits;

    // Whether the run puts its backups into destinationFolder.
    bool usesFixedFolder() const {
        return zipMode || destination == DestinationChoice::FixedFolder;
    }
};

// What became of one list entry.
struct EntryResult {
    int index = 0; // 1-based row
    QString source;
    QString destination; // the backup copy, or the name gathered for the archive
    bool ok = false;
    QString reason;        // why it was not backed up
    bool upToDate = false; // ok without a copy: the backup holds the source as it is
};

// How a run ended, decided once by the run; whatever tells of it reads this.
enum class RunVerdict {
    Ok,          // every entry is backed up and every step of the run worked
    HadProblems, // an entry, the archive, the history log or the run itself failed
    Stopped,     // ended at a safe point before its end, at a request
};

struct RunSummary {
    QString status; // the result line, in the person's language
    int entries = 0;
    int problems = 0; // the entries and archives that failed
    RunVerdict verdict = RunVerdict::Ok;
    // Set when the run refused, writing nothing, as its backup folder is not present.
    QString absentFolder = {};
    // What to store as the MountRecord when the run reached its backup folder (at least one
    // entry backed up there); none: the stored one stays.
    std::optional<QString> mountRecord = {};
};
