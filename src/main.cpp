#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/translations.h"
#include "cli/backup_now.h"
#include "cli/command_line.h"
#include "cli/versions_command.h"

#include <QApplication>
#include <QLocale>
#include <QMutex>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// What Qt says while the window's application is made, held back until it is made.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> g_heldMessages;
QMutex g_heldMessagesMutex; // Qt's own threads may speak meanwhile

// Qt ends the process from inside the application's constructor when the display it is told to
// use cannot be opened (one that has gone, or refuses us): the same one line as no display
// then, instead of Qt's lines and an abort.
void HoldOrEndWithoutDisplay(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(NoGraphicalSessionText()));
        std::_Exit(ExitProblem);
    }
    const QMutexLocker lock(&g_heldMessagesMutex);
    g_heldMessages.append({type, context.category, text});
}

std::unique_ptr<QApplication> MakeWindowApplication(int& argc, char* argv[]) {
    const QtMessageHandler previous = qInstallMessageHandler(HoldOrEndWithoutDisplay);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    QList<HeldMessage> held;
    {
        const QMutexLocker lock(&g_heldMessagesMutex);
        held.swap(g_heldMessages);
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return application;
}
} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);

    // Only the window needs a display; Qt would abort without one.
    const bool showsWindow =
        commandLine.request == CommandLine::Request::Window && HasGraphicalSession();
    const std::unique_ptr<QCoreApplication> application =
        showsWindow ? MakeWindowApplication(argc, argv)
                    : std::make_unique<QCoreApplication>(argc, argv);
    InstallTranslator(*application, QLocale());

    QTextStream out(stdout);
    QTextStream errors(stderr);
    switch (commandLine.request) {
    case CommandLine::Request::Exit: {
        // Parsed again now that there is a translator: its texts in the person's language.
        const CommandLine translated = ParseCommandLine(arguments);
        (translated.toStandardError ? errors : out) << translated.text << Qt::flush;
        return translated.exitStatus;
    }
    case CommandLine::Request::BackupNow:
        return BackupNow(out, errors);
    case CommandLine::Request::Versions:
        return ListVersions(commandLine, out, errors);
    case CommandLine::Request::Restore:
        return RestoreVersion(commandLine, out, errors);
    case CommandLine::Request::Window:
        break;
    }

    if (!showsWindow) {
        errors << NoGraphicalSessionText() << Qt::endl;
        return ExitProblem;
    }
    SingleInstance instance;
    const SingleInstance::Outcome outcome = instance.claim(application->arguments().mid(1));
    if (outcome == SingleInstance::Outcome::HandedOver)
        return 0;
    if (outcome == SingleInstance::Outcome::Unreachable)
        return 1;
    MainWindow window;
    QObject::connect(&instance, &SingleInstance::wishReceived, &window,
                     &MainWindow::restoreFromTray);
    window.start();
    return application->exec();
}
