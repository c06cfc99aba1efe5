// A small program with the tray control and one window, so the tests can show that the
// desktop session finds, clicks and reads what the real program will have: an icon embedded
// in the tray host and a window that hides and comes back. It reports what it hears on
// standard output, one line each.
//
// With "--grab WINDOW" it prints what that window shows instead: a digest of its pixels and
// how many of them are the warning mark's yellow; with "--grab WINDOW FILE" it also saves the
// picture there.

#include "shell_ui/ui/tray_icon.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QWidget>

namespace {
int PrintPixels(const QString& window, const QString& pictureFile) {
    bool ok = false;
    const WId id = window.toULongLong(&ok, 0);
    const QPixmap grabbed = ok ? QGuiApplication::primaryScreen()->grabWindow(id) : QPixmap();
    if (grabbed.isNull() || (!pictureFile.isEmpty() && !grabbed.save(pictureFile)))
        return 1;
    const QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    int warningPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() > 150 && colour.blue() < 100)
                ++warningPixels;
        }
    }
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
    QTextStream(stdout) << digest.toHex() << ' ' << warningPixels << Qt::endl;
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if ((argc == 3 || argc == 4) && QByteArray(argv[1]) == "--grab")
        return PrintPixels(QString::fromLatin1(argv[2]),
                           argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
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
    QObject::connect(&tray, &TrayIcon::openWindowRequested,
                     [&] { report(QStringLiteral("openWindowRequested")); });
    QObject::connect(&tray, &TrayIcon::backupNowRequested,
                     [&] { report(QStringLiteral("backupNowRequested")); });
    QObject::connect(&tray, &TrayIcon::exitRequested,
                     [&] { report(QStringLiteral("exitRequested")); });
    tray.setInTray(true);
    window.show();
    report(QStringLiteral("tray available %1").arg(QSystemTrayIcon::isSystemTrayAvailable()));
    return application.exec();
}
