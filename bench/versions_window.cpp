// Opens the versions window of one file as the list's menu does and prints how many rows it
// shows and the seconds from the request to the window drawn with them. The program is running
// already when a person asks, so this program's start-up is not part of the time. With a PNG
// path it also saves the window as drawn (the README's picture comes from here).
//
//   bench_versions_window <list file> <file> <backup folder> [<png>]

#include "backup/ui/versions_window.h"
#include "app/qt_dialogs.h"
#include "backup/backup_runner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTableView>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4 && arguments.size() != 5) {
        std::fprintf(stderr, "usage: %s <list file> <file> <backup folder> [<png>]\n", argv[0]);
        return 2;
    }
    QFile list(arguments.at(1));
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    BackupOptions options;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.isEmpty())
            options.entries.append(QString::fromUtf8(line));
    options.destination = DestinationChoice::FixedFolder;
    options.destinationFolder = arguments.at(3);
    options.stamp = true;
    options.stampForm = StampForm::DateAndTime;
    options.temporaryFolder = QDir::tempPath();

    BackupRunner runner;
    QtDialogs dialogs(nullptr);
    QElapsedTimer clock;
    clock.start();
    VersionsWindow window(
        arguments.at(2), [&options] { return options; }, runner, dialogs);
    window.show();
    QObject::connect(&window, &VersionsWindow::listed, &app, [&] {
        const QPixmap drawn = window.grab(); // paints every visible row
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const int rows = window.findChild<QTableView*>()->model()->rowCount();
        if (arguments.size() == 5 && !drawn.save(arguments.at(4))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(4)));
            app.exit(1);
            return;
        }
        std::printf("%d %.6f\n", rows, seconds);
        app.quit();
    });
    return app.exec();
}
