/*
 * Turns the process arguments into a CommandLine request with QCommandLineParser, and tells
 * whether a window could be shown. Parsing first pulls out a --version N that goes with --restore,
 * since the parser would read --version as the program-version option. Then it checks the options
 * in a fixed order and returns an Exit request, carrying the text to print and the status, for
 * help, version and each usage error. Usage errors name the program by the file name of the first
 * argument, go to standard error and end with status 2.
 */
#include "command_line.h"

#include "core/product_name.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {
// Looked for in the help text instead of the called name when there is no application object or no
// arguments.
const QString kPlaceholderName = QStringLiteral("<executable_name>");

// Builds the Exit request for every usage error: one line ending in a newline, to standard error,
// status 2; e.g. name "tallowick" and problem "FILE is empty." give "tallowick: FILE is empty. Try
// "tallowick --help".", both %1 becoming the name.
CommandLine usageError(const QString& name, const QString& problem) {
    return {CommandLine::Request::Exit,
            QCoreApplication::translate("CommandLine", "%1: %2 Try \"%1 --help\".\n")
                .arg(name, problem),
            true, ExitUsageError};
}

// With --restore, "--version N" (or "--version=N") picks the version instead of asking for the
// program's own: taken out of arguments before the parser sees them. The values of options that
// take one are never read as options. Empty, with the number untouched, when there is none.
QString takeVersionNumber(QStringList& arguments, QString& number) {
    // These options take a value, so the argument after them is skipped: a file named --version
    // given to --restore stays that option's value.
    const QStringList takingValues = {QStringLiteral("--versions"), QStringLiteral("--restore"),
                                      QStringLiteral("--to")};
    // Without --restore in either form the arguments stay whole, so a lone --version still asks
    // for the program's version.
    if (!arguments.contains(QStringLiteral("--restore")) &&
        !std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& argument) {
            return argument.startsWith(QStringLiteral("--restore="));
        }))
        return {};
    const QString withValue = QStringLiteral("--version=");
    // Starts at 1 to pass over the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Everything after -- is positional, so no --version is looked for there.
        if (argument == QStringLiteral("--"))
            break;
        if (takingValues.contains(argument)) {
            ++i;
        } else if (argument == QStringLiteral("--version")) {
            // A --version as the last argument has no number to take.
            if (i + 1 == arguments.size())
                return QCoreApplication::translate("CommandLine",
                                                   "--version needs the number of a version.");
            number = arguments.at(i + 1);
            // Removes the option and its value, so the parser sees neither; e.g. [prog, --restore,
            // f, --version, 3] skips f as --restore's value and leaves [prog, --restore, f] with
            // number "3".
            arguments.remove(i, 2);
            return {};
        } else if (argument.startsWith(withValue)) {
            number = argument.mid(withValue.size());
            // The value is whatever follows the equals sign, perhaps empty; ParseCommandLine
            // checks it once the parser is done.
            arguments.remove(i);
            return {};
        }
    }
    return {};
}
} // namespace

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
    const QCommandLineOption versionsOption(
        QStringLiteral("versions"),
        QCoreApplication::translate(
            "CommandLine",
            "List every backup of FILE, newest content first, one per line: its number, the time "
            "its content was last modified, its size in bytes and where it lies (an archive's "
            "member after a tab). Exit 0 when there is one, 1 when there is none."),
        QStringLiteral("FILE"));
    parser.addOption(versionsOption);
    const QCommandLineOption restoreOption(
        QStringLiteral("restore"),
        QCoreApplication::translate(
            "CommandLine",
            "With --version N: restore backup N of FILE, as --versions numbers them, as a copy "
            "beside FILE, and print the path written. Exit 0 when it is written, 1 when not."),
        QStringLiteral("FILE"));
    parser.addOption(restoreOption);
    const QCommandLineOption toOption(
        QStringLiteral("to"),
        QCoreApplication::translate("CommandLine",
                                    "With --restore: write the copy at PATH, which must not exist "
                                    "yet."),
        QStringLiteral("PATH"));
    parser.addOption(toOption);
    const QCommandLineOption overOption(
        QStringLiteral("over"),
        QCoreApplication::translate("CommandLine",
                                    "With --restore: write the backup over FILE itself, after "
                                    "keeping FILE's current content as a new backup."));
    parser.addOption(overOption);

    // Without any argument the lower-case product name stands in for the file name.
    const QString name =
        arguments.isEmpty() ? kProductName.toLower() : QFileInfo(arguments.constFirst()).fileName();
    QStringList parsed = arguments;
    QString versionNumber;
    if (const QString problem = takeVersionNumber(parsed, versionNumber); !problem.isEmpty())
        return usageError(name, problem);
    // parse, unlike process, returns false instead of exiting on an unknown option or a missing
    // value, so the error keeps this program's wording and status.
    if (!parser.parse(parsed))
        return usageError(name, parser.errorText());
    // No option takes positional arguments, so the first stray one is an error; this comes before
    // help, so --help with a stray argument is still a usage error.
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
        // Only the first occurrence of the called name is replaced.
        if (const qsizetype at = help.indexOf(called); at >= 0)
            help.replace(at, called.size(), name);
        return {CommandLine::Request::Exit, help, false, ExitSuccess};
    }
    // Checked after help, so --help --version prints the help.
    if (parser.isSet(versionOption))
        return {CommandLine::Request::Exit,
                QStringLiteral("%1 %2\n").arg(kProductName, QStringLiteral(TALLOWICK_VERSION)),
                false, ExitSuccess};
    // Counts the three requests; e.g. --backup-now with --versions f makes 2 and a usage error.
    const int requests = int(parser.isSet(backupNowOption)) + int(parser.isSet(versionsOption)) +
                         int(parser.isSet(restoreOption));
    if (requests > 1)
        return usageError(
            name,
            QCoreApplication::translate(
                "CommandLine", "Only one of --backup-now, --versions and --restore at a time."));
    if ((parser.isSet(toOption) || parser.isSet(overOption)) && !parser.isSet(restoreOption))
        return usageError(
            name, QCoreApplication::translate("CommandLine", "--to and --over go with --restore."));
    // --backup-now takes no file, so it returns before the FILE check.
    if (parser.isSet(backupNowOption))
        return {CommandLine::Request::BackupNow, {}, false, ExitSuccess};
    CommandLine commandLine;
    if (parser.isSet(versionsOption)) {
        commandLine.request = CommandLine::Request::Versions;
        commandLine.file = parser.value(versionsOption);
    } else if (parser.isSet(restoreOption)) {
        commandLine.request = CommandLine::Request::Restore;
        commandLine.file = parser.value(restoreOption);
        if (parser.isSet(toOption) && parser.isSet(overOption))
            return usageError(name, QCoreApplication::translate(
                                        "CommandLine", "Either --to or --over, not both."));
        bool number = false;
        // Converted before the empty check so that a missing number fails first with the --version
        // N message, while e.g. "0" or "x" fails the check after it.
        commandLine.version = versionNumber.toInt(&number);
        if (versionNumber.isEmpty())
            return usageError(
                name, QCoreApplication::translate("CommandLine", "--restore needs --version N."));
        if (!number || commandLine.version < 1)
            return usageError(name, QCoreApplication::translate(
                                        "CommandLine", "The version number must be 1 or more, not "
                                                       "\"%1\".")
                                        .arg(versionNumber));
        commandLine.target = parser.value(toOption);
        commandLine.over = parser.isSet(overOption);
        // --to given an empty value; without --to the empty target means a copy beside FILE.
        if (parser.isSet(toOption) && commandLine.target.isEmpty())
            return usageError(name,
                              QCoreApplication::translate("CommandLine", "--to needs a path."));
    }
    // Only Versions and Restore reach here with a request other than Window, so this catches e.g.
    // --versions "".
    if (commandLine.request != CommandLine::Request::Window && commandLine.file.isEmpty())
        return usageError(name, QCoreApplication::translate("CommandLine", "FILE is empty."));
    return commandLine;
}

// On Unix other than macOS a display exists when DISPLAY or WAYLAND_DISPLAY is set, unless
// QT_QPA_PLATFORM lists platforms, in which case the first one that can start decides; other
// systems always count as graphical.
bool HasGraphicalSession() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return x11 || wayland;
    // A list of platforms to try in turn, each perhaps with ":options".
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // E.g. "xcb;wayland" with only WAYLAND_DISPLAY set: xcb finds no DISPLAY and is passed
        // over, wayland finds its variable and gives true.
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
    // Every listed platform needed a display that is absent, e.g. "xcb" alone without DISPLAY.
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
