#include "failure_report.h"

QString supportAddress() {
    return QStringLiteral(TALLOWICK_SUPPORT_ADDRESS);
}

QString FailureReport::message() const {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + supportAddress();
}
