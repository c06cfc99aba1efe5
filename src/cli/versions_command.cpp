/*
 * Serves --versions and --restore: both load the stored options as a backup run would, turn FILE
 * into the listed entry or an absolute path, and ask FindVersions for its backups, whose problems
 * go to errors. Listing prints one tab-separated line per version, numbered from 1; restoring
 * picks version N by that numbering and writes it as a copy or over FILE. A stored setting that
 * cannot be used gives status 2; no backups, a missing version or a failed restore give 1.
 */
#include "versions_command.h"

#include "backup/restore.h"
#include "backup/versions.h"
#include "cli/command_line.h"
#include "core/failure.h"
#include "core/run_environment.h"
#include "core/settings_store.h"
#include "stored_run_options.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace {
// The stored options with what a restore needs of the surroundings; none when a stored setting
// cannot be used (then errors says why).
std::optional<BackupOptions> storedOptions(QTextStream& errors) {
    // The store lives only inside the try; nothing here writes settings back.
    BackupOptions options;
    try {
        SettingsStore settings;
        if (const QString problem = settings.startUpProblem(); !problem.isEmpty())
            errors << problem << Qt::endl;
        options = StoredRunOptions(settings);
    } catch (const Failure& failure) {
        errors << failure.description() << Qt::endl;
        return std::nullopt;
    }
    const RunEnvironment environment = ResolveRunEnvironment();
    options.temporaryFolder = environment.temporaryFolder;
    options.programFolder = environment.programFolder;
    options.historyLogPath = environment.historyLogPath;
    options.locale = QLocale::system();
    return options;
}

QString absolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The listed entry that file names, as given or as an absolute path; else its absolute path.
QString entryOf(const QString& file, const QStringList& entries) {
    // A name spelt exactly as a listed entry is kept as it is; otherwise e.g. "notes.txt" run from
    // /home/a becomes /home/a/notes.txt.
    if (entries.contains(file))
        return file;
    return absolutePath(file);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

VersionList versionsOf(const QString& file, const BackupOptions& options, QTextStream& errors) {
    VersionList list = FindVersions(file, options);
    for (const QString& problem : std::as_const(list.problems))
        errors << problem << Qt::endl;
    return list;
}
} // namespace

int ListVersions(const CommandLine& commandLine, QTextStream& out, QTextStream& errors) {
    const std::optional<BackupOptions> options = storedOptions(errors);
    if (!options)
        return ExitUsageError;
    const QString file = entryOf(commandLine.file, options->entries);
    const VersionList list = versionsOf(file, *options, errors);
    if (list.versions.isEmpty()) {
        errors << QCoreApplication::translate("Versions", "No backup of %1 was found.")
                      .arg(shown(file))
               << Qt::endl;
        return ExitProblem;
    }
    // Counted from 1, as RestoreVersion reads it back with at(version - 1).
    int number = 0;
    for (const BackupVersion& version : list.versions) {
        ++number;
        // modified is divided by 1,000,000 to give milliseconds, so it holds nanoseconds; the time
        // is shown in local time without a fraction.
        out << number << u'\t'
            << QDateTime::fromMSecsSinceEpoch(version.modified / 1000000)
                   .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
            << u'\t' << version.size << u'\t' << shown(version.path);
        if (version.kind == VersionKind::ArchiveMember)
            out << u'\t' << version.member;
        out << u'\n';
        // The warning goes to errors so that out keeps exactly one line per version.
        if (version.mayBeOtherEntry)
            errors << QCoreApplication::translate(
                          "Versions", "Version %1 may be another listed file's: the archive holds "
                                      "more than one file of this name.")
                          .arg(number)
                   << Qt::endl;
    }
    // Lines end with a plain newline rather than Qt::endl, so the stream is flushed once here.
    out.flush();
    return ExitSuccess;
}

int RestoreVersion(const CommandLine& commandLine, QTextStream& out, QTextStream& errors) {
    const std::optional<BackupOptions> options = storedOptions(errors);
    if (!options)
        return ExitUsageError;
    const QString file = entryOf(commandLine.file, options->entries);
    const VersionList list = versionsOf(file, *options, errors);
    // Parsing has made version at least 1, so only the upper bound is checked; with no backups any
    // N fails here, e.g. "0 backup(s) were found".
    if (commandLine.version > list.versions.size()) {
        errors << QCoreApplication::translate("Versions",
                                              "%1 has no version %2: %3 backup(s) were found.")
                      .arg(shown(file))
                      .arg(commandLine.version)
                      .arg(list.versions.size())
               << Qt::endl;
        return ExitProblem;
    }
    const BackupVersion& version = list.versions.at(commandLine.version - 1);
    // Writing over FILE gets every version; a copy gets an absolute target, or an empty one for
    // beside FILE.
    const RestoreOutcome outcome =
        commandLine.over
            ? RestoreOverOriginal(version, file, list.versions, *options)
            : RestoreAsCopy(version, file, *options,
                            commandLine.target.isEmpty() ? QString()
                                                         : absolutePath(commandLine.target));
    if (!outcome.problem.isEmpty()) {
        errors << QCoreApplication::translate("Versions", "Not restored: %1").arg(outcome.problem)
               << Qt::endl;
        return ExitProblem;
    }
    // The restore is already written when only the log line failed, so this is printed and the
    // exit stays success.
    if (!outcome.logProblem.isEmpty())
        errors << QCoreApplication::translate("Versions",
                                              "The history log could not be written: %1")
                      .arg(outcome.logProblem)
               << Qt::endl;
    out << shown(outcome.written) << Qt::endl;
    return ExitSuccess;
}
