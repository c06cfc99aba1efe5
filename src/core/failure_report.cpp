#include "failure_report.h"

#include <QCoreApplication>

QString supportAddress() {
    return QStringLiteral(TALLOWICK_SUPPORT_ADDRESS);
}

QString FailureReport::message() const {
    // The location stays as it is in every language: it is what support looks up.
    return QCoreApplication::translate("FailureReport",
                                       "%1\r\n%2at line %3\r\rPlease email screenshot of this "
                                       "message to %4")
        .arg(description, location, QString::number(step), supportAddress());
}
