// A small program with the tray control and one window, so the tests can show that the
// desktop session finds, clicks and reads what the real program will have: an icon embedded
// in the tray host and a window that hides and comes back. It reports what it hears on
// standard output, one line each.

#include "shell_ui/sys_tray.h"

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

    cSysTray tray;
    QObject::connect(&tray, &cSysTray::MouseUp, [&](int button, int id) {
        report(QStringLiteral("MouseUp %1 %2").arg(button).arg(id));
        if (button != 1)
            return;
        if (window.isHidden())
            window.showNormal();
        else
            window.hide();
    });
    QObject::connect(&tray, &cSysTray::restoreRequested,
                     [&] { report(QStringLiteral("restoreRequested")); });
    QObject::connect(&tray, &cSysTray::backupNowRequested,
                     [&] { report(QStringLiteral("backupNowRequested")); });
    QObject::connect(&tray, &cSysTray::exitRequested,
                     [&] { report(QStringLiteral("exitRequested")); });
    tray.setInTray(true);
    window.show();
    report(QStringLiteral("tray available %1").arg(QSystemTrayIcon::isSystemTrayAvailable()));
    return application.exec();
}
