#include "command_line.h"

#include "core/product_name.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {
const QString kPlaceholderName = QStringLiteral("<executable_name>");
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Backs up a list of files at a fixed interval. "
                                                   "Without an option it opens its window."));
    // The parser's own help option would offer Qt's options too, which only a window takes.
    const QCommandLineOption helpOption(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("CommandLine", "Print these options and exit."));
    parser.addOption(helpOption);
    // Qt's own version option takes its text from Qt's catalogue, which the program leaves out.
    const QCommandLineOption versionOption(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Displays version information."));
    parser.addOption(versionOption);
    const QCommandLineOption backupNowOption(
        QStringLiteral("backup-now"),
        QCoreApplication::translate(
            "CommandLine",
            "Back up the stored list once with the stored options, without a window, and exit: 0 "
            "when every file was backed up, 1 when a file had a problem, 2 when a stored setting "
            "cannot be used."));
    parser.addOption(backupNowOption);

    const QString name =
        arguments.isEmpty() ? kProductName.toLower() : QFileInfo(arguments.constFirst()).fileName();
    if (!parser.parse(arguments))
        return {CommandLine::Request::Exit,
                QCoreApplication::translate("CommandLine", "%1: %2 Try \"%1 --help\".\n")
                    .arg(name, parser.errorText()),
                true, ExitUsageError};
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return {CommandLine::Request::Exit,
                QCoreApplication::translate("CommandLine",
                                            "%1: Unexpected argument '%2'. Try \"%1 --help\".\n")
                    .arg(name, extra.constFirst()),
                true, ExitUsageError};
    if (parser.isSet(helpOption)) {
        // The parser names the program as it was called ("./build/tallowick"), or by a
        // placeholder without an application object; the help names it by its file name.
        QString help = parser.helpText();
        const QString called = QCoreApplication::instance() && !arguments.isEmpty()
                                   ? arguments.constFirst()
                                   : kPlaceholderName;
        if (const qsizetype at = help.indexOf(called); at >= 0)
            help.replace(at, called.size(), name);
        return {CommandLine::Request::Exit, help, false, ExitSuccess};
    }
    if (parser.isSet(versionOption))
        return {CommandLine::Request::Exit,
                QStringLiteral("%1 %2\n").arg(kProductName, QStringLiteral(TALLOWICK_VERSION)),
                false, ExitSuccess};
    if (parser.isSet(backupNowOption))
        return {CommandLine::Request::BackupNow, {}, false, ExitSuccess};
    return {};
}

bool HasGraphicalSession() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return x11 || wayland;
    // A list of platforms to try in turn, each perhaps with ":options".
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString plugin = platform.section(QLatin1Char(':'), 0, 0);
        if (plugin == QLatin1String("xcb")) {
            if (x11)
                return true;
        } else if (plugin.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return true;
        } else {
            return true; // offscreen, vnc, eglfs and the like need no session
        }
    }
    return false;
#else
    return true;
#endif
}

QString NoGraphicalSessionText() {
    return QCoreApplication::translate("CommandLine",
                                       "Tallowick needs a graphical session to show its window "
                                       "(no display found); \"tallowick --backup-now\" backs up "
                                       "the stored list without one.");
}
