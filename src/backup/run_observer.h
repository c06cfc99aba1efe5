#pragma once

#include "backup_options.h"
#include "core/failure_report.h"

// Hears what a run does, on the thread that runs it.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // entry is 1-based; bytesDone counts the whole run so far.
    virtual void progress(int /*entry*/, int /*count*/, const QString& /*file*/,
                          qint64 /*bytesDone*/) {}
    virtual void entryFinished(const EntryResult&) {}
    // A failed step of the run, located "in Brennock2021/08/31.IntervalSave.SaveAll ".
    virtual void failure(const FailureReport&) = 0;
    // Something the person must hear of that is no entry's (a damaged archive set aside); the
    // run's status tells it too.
    virtual void notice(const QString& /*text*/) {}
    // Asked at every safe point; true ends the run there.
    virtual bool stopRequested() const { return false; }
};
