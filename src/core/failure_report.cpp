/*
 * Builds the text of the "Application Error" box from a failure's description, location and step.
 * With a support address it asks for a screenshot to be emailed there; without one it names the
 * history log, when given, and asks that a screenshot be kept.
 */
#include "failure_report.h"

#include <QCoreApplication>
#include <QDir>

QString supportAddress() {
    return QStringLiteral(TALLOWICK_SUPPORT_ADDRESS);
}

QString FailureReport::message(const QString& historyLogPath, const QString& address) const {
    // The location stays as it is in every language: it is what support looks up.
    if (!address.isEmpty())
        return QCoreApplication::translate("FailureReport",
                                           "%1\r\n%2at line %3\r\rPlease email screenshot of "
                                           "this message to %4")
            .arg(description, location, QString::number(step), address);
    // Without an address the parts are joined by blank lines: three parts when there is a log
    // path, two when there is none.
    QStringList parts{QCoreApplication::translate("FailureReport", "%1\r\n%2at line %3")
                          .arg(description, location, QString::number(step))};
    if (!historyLogPath.isEmpty())
        parts << QCoreApplication::translate("FailureReport", "History log: %1")
                     .arg(QDir::toNativeSeparators(historyLogPath));
    parts << QCoreApplication::translate("FailureReport",
                                         "Please keep a screenshot of this message.");
    return parts.join(QStringLiteral("\r\n\r\n"));
}
