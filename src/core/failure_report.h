#pragma once

#include <QString>

// The address the build names for failure reports; empty when it names none.
QString supportAddress();

// One failure of a guarded handler: where it happened, at which step, and why.
struct FailureReport {
    QString location; // e.g. "in Brennock2021/08/31.Form1.Form_Load " (one trailing blank)
    int step = 0;
    QString description;

    // The text of the "Application Error" box. Without an address to write to, it points to
    // the history log (when there is one) instead.
    QString message(const QString& historyLogPath, const QString& address = supportAddress()) const;

    bool operator==(const FailureReport&) const = default;
};

class FailureReporter {
public:
    virtual ~FailureReporter() = default;
    virtual void report(const FailureReport& failure) = 0;
};
