/*
 * Turns the exception in flight into words for a failure report, and sends a failed step's report
 * with the guard's location and the step's number.
 */
#include "step_guard.h"

#include <QCoreApplication>

#include <new>
#include <stdexcept>

QString describeCurrentException() {
    try {
        // Throwing it again lets the catch clauses below sort it by type.
        throw;
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::bad_alloc&) {
        return QCoreApplication::translate("StepGuard", "Out of memory");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QCoreApplication::translate("StepGuard", "Unknown error");
    }
}

void StepGuard::reportCurrent(int number) {
    m_reporter.report(FailureReport{m_location, number, describeCurrentException()});
}
