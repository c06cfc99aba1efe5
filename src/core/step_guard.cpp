#include "step_guard.h"

#include <new>
#include <stdexcept>

QString describeCurrentException() {
    try {
        throw;
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void StepGuard::reportCurrent(int number) {
    m_reporter.report(FailureReport{m_location, number, describeCurrentException()});
}
