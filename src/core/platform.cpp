/*
 * Locates the user's desktop folder through Qt, in native separators with one trailing separator,
 * or throws Failure when the system names none.
 */
#include "platform.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw Failure(QCoreApplication::translate("Platform", "The desktop folder is unknown"));
    return QDir::toNativeSeparators(desktop) + QDir::separator();
}
