#pragma once

#include "core/failure_report.h"

#include <QList>

// Keeps every failure report, in order, for a test to read.
class RecordingReporter : public FailureReporter {
public:
    void report(const FailureReport& failure) override { reports.append(failure); }
    QList<FailureReport> reports;
};
