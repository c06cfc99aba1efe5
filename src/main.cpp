#include "app/Form1.h"
#include "app/single_instance.h"
#include "cli/backup_now.h"
#include "cli/command_line.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);

    QTextStream out(stdout);
    QTextStream errors(stderr);
    switch (commandLine.request) {
    case CommandLine::Request::Exit:
        (commandLine.toStandardError ? errors : out) << commandLine.text << Qt::flush;
        return commandLine.exitStatus;
    case CommandLine::Request::BackupNow: {
        QCoreApplication application(argc, argv);
        return BackupNow(out, errors);
    }
    case CommandLine::Request::Window:
        break;
    }

    // Qt would abort without a display; say what to do instead.
    if (!HasGraphicalSession()) {
        errors << NoGraphicalSessionText() << Qt::endl;
        return ExitProblem;
    }
    QApplication application(argc, argv);
    SingleInstance instance;
    const SingleInstance::Outcome outcome = instance.claim(application.arguments().mid(1));
    if (outcome != SingleInstance::Outcome::RunningCopy)
        return outcome == SingleInstance::Outcome::HandedOver ? 0 : 1;
    Form1 window;
    QObject::connect(&instance, &SingleInstance::wishReceived, &window, &Form1::restoreFromTray);
    window.start();
    return application.exec();
}
