#pragma once

#include "core/failure_report.h"

#include <QCoreApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <functional>

class QWidget;

// Shows failure reports one at a time in an "Application Error" box without blocking the
// caller. A report identical to one already waiting is not queued again, so a fault that
// repeats every second while nobody is at the screen cannot pile up boxes.
class MessageBoxReporter : public FailureReporter {
    Q_DECLARE_TR_FUNCTIONS(MessageBoxReporter)

public:
    // historyLogPath gives the log's path at the moment a report is shown: start-up forms it
    // after the first reports may have come.
    explicit MessageBoxReporter(
        QWidget* owner, std::function<QString()> historyLogPath = [] { return QString(); })
        : m_owner(owner)
        , m_historyLogPath(std::move(historyLogPath)) {}
    ~MessageBoxReporter() override;

    void report(const FailureReport& failure) override;

    // What tests look at: how many reports wait, the one on screen included.
    struct TestSeam {
        int waiting;
    };
    TestSeam testSeam() const { return {static_cast<int>(m_waiting.size())}; }
    QMessageBox* currentBox() const { return m_box; }

private:
    void showNext();

    QWidget* m_owner;
    std::function<QString()> m_historyLogPath;
    QList<FailureReport> m_waiting; // the first one is on screen
    QPointer<QMessageBox> m_box;
};
