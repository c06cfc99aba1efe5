#pragma once

#include "backup/backup_options.h"

#include <QMap>
#include <QString>

#include <optional>

// What to tell people about backups that fail, and when: once when runs start to have
// problems, again only when what fails (or why) changes, and once when backups work again.
// A run that repeats the same problems says nothing new; a stopped run says nothing at all.
class FailureAnnouncer {
public:
    struct Announcement {
        bool recovered = false; // backups work again
        QString title;
        QString body;
    };

    // Feed each entry's result of the run at work, then its summary.
    void entryFinished(const EntryResult& result);
    std::optional<Announcement> runFinished(const RunSummary& summary);

private:
    // Why each failing entry failed, by its path; a run's problem that belongs to no entry
    // (an archive made with warnings, a history log that could not be written) is kept under
    // the empty path.
    using Problems = QMap<QString, QString>;

    Problems m_problems;   // of the last finished run
    Problems m_collecting; // of the run at work
};
