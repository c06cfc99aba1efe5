/*
 * Opens files and folders by running xdg-open as a child process owned by context, and calls
 * failed when it cannot start or exits with an error. Showing a file in its folder first asks the
 * file manager service on the session bus to show and select it, when D-Bus support is built in
 * and the bus is connected. On a bus error, or without a bus, it opens the containing folder
 * instead. Every handler is connected with context as receiver, so none runs once context is
 * destroyed.
 */
#include "desktop_opener.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef TALLOWICK_DBUS_NOTIFICATIONS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

void OpenInDesktop(const QString& path, QObject* context, std::function<void()> failed) {
    // Qt's own opener starts xdg-open detached and never hears how it ended; on a desktop where
    // no application takes the file, xdg-open exits with an error and nothing would be shown.
    auto* opener = new QProcess(context);
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({QFileInfo(path).absoluteFilePath()});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // finished comes only for a process that started; deleteLater lets the QProcess finish
    // emitting before it goes.
    QObject::connect(opener, &QProcess::finished, context,
                     [opener, failed](int exitCode, QProcess::ExitStatus exitStatus) {
                         opener->deleteLater();
                         if (exitStatus != QProcess::NormalExit || exitCode != 0)
                             failed();
                     });
    // A started process that crashes still reaches finished with CrashExit, which the handler
    // above reports; only FailedToStart is handled here, so failed runs once per failure.
    QObject::connect(opener, &QProcess::errorOccurred, context,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         opener->deleteLater();
                         failed();
                     });
    opener->start();
}

void ShowInFileManager(const QString& path, QObject* context, std::function<void()> failed) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
#ifdef TALLOWICK_DBUS_NOTIFICATIONS
    // The desktop's file managers answer this call on the session bus; asked without waiting.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and a startup id, which is left empty.
        call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                         [watcher, folder, context, failed] {
                             watcher->deleteLater();
                             // A bus error, such as no file manager offering the service, falls
                             // back to opening the folder with the same failed callback.
                             if (watcher->isError())
                                 OpenInDesktop(folder, context, failed);
                         });
        return;
    }
#endif
    // Reached without D-Bus support or without a connected session bus.
    OpenInDesktop(folder, context, std::move(failed));
}
