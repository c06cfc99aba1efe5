// A small program with the tray control and one window, so the tests can show that the
// desktop session finds, clicks and reads what the real program will have: an icon embedded
// in the tray host and a window that hides and comes back. It reports what it hears on
// standard output, one line each.

#include "shell_ui/tray_icon.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const auto report = [&out](const QString& line) { out << line << Qt::endl; };

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tray Probe"));
    window.resize(200, 100);

    TrayIcon tray;
    QObject::connect(&tray, &TrayIcon::rightClicked,
                     [&] { report(QStringLiteral("right click")); });
    QObject::connect(&tray, &TrayIcon::leftClicked, [&] {
        report(QStringLiteral("left click"));
        if (window.isHidden())
            window.showNormal();
        else
            window.hide();
    });
    QObject::connect(&tray, &TrayIcon::restoreRequested,
                     [&] { report(QStringLiteral("restoreRequested")); });
    QObject::connect(&tray, &TrayIcon::backupNowRequested,
                     [&] { report(QStringLiteral("backupNowRequested")); });
    QObject::connect(&tray, &TrayIcon::exitRequested,
                     [&] { report(QStringLiteral("exitRequested")); });
    tray.setInTray(true);
    window.show();
    report(QStringLiteral("tray available %1").arg(QSystemTrayIcon::isSystemTrayAvailable()));
    return application.exec();
}
