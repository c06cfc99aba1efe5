#pragma once

#include "failure.h"
#include "failure_report.h"

#include <exception>
#include <type_traits>
#include <utility>

// Runs a handler's numbered steps; a step that throws is reported with its number and the
// handler goes on with the next one. The resume rule:
//  - step():    an ordinary step; on failure, the next step runs.
//  - test():    the test of a conditional; a failing test counts as passed.
//  - value():   a loop head (start or bound); on failure the body runs once with the fallback.
//  - advance(): a loop's advance; on failure the loop ends.
class StepGuard {
public:
    StepGuard(QString location, FailureReporter& reporter)
        : m_location(std::move(location))
        , m_reporter(reporter) {}

    template <typename F> void step(int number, F&& action) {
        m_lastStep = number;
        try {
            std::forward<F>(action)();
        } catch (...) {
            reportCurrent(number);
        }
    }

    template <typename F> bool test(int number, F&& condition) {
        m_lastStep = number;
        try {
            return std::forward<F>(condition)();
        } catch (...) {
            reportCurrent(number);
            return true;
        }
    }

    template <typename F, typename T> auto value(int number, F&& compute, T fallback) {
        m_lastStep = number;
        try {
            return std::forward<F>(compute)();
        } catch (...) {
            reportCurrent(number);
            return static_cast<std::invoke_result_t<F>>(fallback);
        }
    }

    template <typename F> bool advance(int number, F&& action) {
        m_lastStep = number;
        try {
            std::forward<F>(action)();
            return true;
        } catch (...) {
            reportCurrent(number);
            return false;
        }
    }

    int lastStep() const { return m_lastStep; }
    const QString& location() const { return m_location; }

private:
    void reportCurrent(int number);

    QString m_location;
    FailureReporter& m_reporter;
    int m_lastStep = 0;
};

// The wording of the exception in flight, for use inside a catch block.
QString describeCurrentException();
