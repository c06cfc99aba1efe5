#include "autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

// Windows keeps the registration as a value of the user's Run key; configHome is not used.

namespace {
const QString kRunKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kValueName = QStringLiteral("Tallowick");

// refusal: the untranslated text naming the value (%1) and the key (%2).
AutostartResult Outcome(const QSettings& runKey, const char* refusal) {
    if (runKey.status() == QSettings::NoError)
        return {true, {}};
    return {false, QCoreApplication::translate("Autostart", refusal).arg(kValueName, kRunKey)};
}
} // namespace

QString AutostartEntryPath(const QString& configHome) {
    Q_UNUSED(configHome);
    return kRunKey + u'\\' + kValueName;
}

AutostartResult RegisterAtLogOn(const QString& executablePath, const QString& configHome) {
    Q_UNUSED(configHome);
    QSettings runKey(kRunKey, QSettings::NativeFormat);
    // Quoted, so a folder with blanks is not read as a command and its arguments.
    const QString command = QDir::toNativeSeparators(QFileInfo(executablePath).absoluteFilePath());
    runKey.setValue(kValueName, QStringLiteral("\"%1\"").arg(command));
    runKey.sync();
    return Outcome(runKey, QT_TRANSLATE_NOOP("Autostart", "The start-up value %1 under %2 cannot "
                                                          "be written: the registry refused "
                                                          "access."));
}

AutostartResult UnregisterAtLogOn(const QString& configHome) {
    Q_UNUSED(configHome);
    QSettings runKey(kRunKey, QSettings::NativeFormat);
    runKey.remove(kValueName);
    runKey.sync();
    return Outcome(runKey, QT_TRANSLATE_NOOP("Autostart", "The start-up value %1 under %2 cannot "
                                                          "be deleted: the registry refused "
                                                          "access."));
}

bool IsRegisteredAtLogOn(const QString& configHome) {
    Q_UNUSED(configHome);
    return QSettings(kRunKey, QSettings::NativeFormat).contains(kValueName);
}

QString DefaultConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
