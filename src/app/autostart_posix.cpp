/*
 * Writes, removes and reads back a freedesktop autostart entry at
 * <configHome>/autostart/tallowick.desktop. RegisterAtLogOn makes the folder, builds the entry
 * from the absolute executable path with Exec quoting and string escaping, and writes it through
 * QSaveFile, so a failed write leaves any earlier entry whole. UnregisterAtLogOn deletes it and
 * treats an entry that is not there as removed. IsRegisteredAtLogOn reports false for a missing
 * entry or one hidden in its main group. Failures come back as one translated sentence naming the
 * path and the system's reason.
 */
#include "autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <filesystem>
#include <system_error>

namespace {
// One argument of an Exec line, quoted whole: inside quotes ", `, $ and \ take a backslash,
// and % is doubled so it is not read as a field code.
QString QuotedExecArgument(const QString& argument) {
    // For example /opt/a b$c becomes "/opt/a b\$c" and 50% becomes "50%%".
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// A value of the desktop entry string type: the backslash and control characters are
// escaped on top of any quoting inside the value.
QString EscapedStringValue(const QString& value) {
    // Applied after the quoting, so a backslash added there is doubled: \$ is written as \\$.
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray EntryText(const QString& executablePath) {
    // Quoting comes first and string escaping second, the reverse of the order in which a reader
    // undoes them; TryExec gets only the string escaping, without quotes.
    const QString exec = EscapedStringValue(QuotedExecArgument(executablePath));
    // TryExec: once the program is removed, the session skips the entry instead of failing
    // to start it at every log-on.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tallowick\n"
                          "Comment=Backs up a list of files at a fixed interval\n"
                          "TryExec=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(EscapedStringValue(executablePath), exec)
        .toUtf8();
}

AutostartResult NotWritten(const QString& path, const QString& reason) {
    return {false,
            QCoreApplication::translate("Autostart", "The start-up entry %1 cannot be written: %2.")
                .arg(path, reason)};
}

AutostartResult NotDeleted(const QString& path, const QString& reason) {
    return {false,
            QCoreApplication::translate("Autostart", "The start-up entry %1 cannot be deleted: %2.")
                .arg(path, reason)};
}
} // namespace

QString AutostartEntryPath(const QString& configHome) {
    return QDir(configHome).filePath(QStringLiteral("autostart/tallowick.desktop"));
}

AutostartResult RegisterAtLogOn(const QString& executablePath, const QString& configHome) {
    const QString entryPath = AutostartEntryPath(configHome);
    std::error_code error;
    // An existing folder is no error; any other failure ends the call before the file is touched.
    std::filesystem::create_directories(
        QFile::encodeName(QFileInfo(entryPath).absolutePath()).toStdString(), error);
    if (error)
        return NotWritten(entryPath, QString::fromStdString(error.message()));

    QSaveFile entry(entryPath);
    const QByteArray text = EntryText(QFileInfo(executablePath).absoluteFilePath());
    // A short write counts as a failure, and commit replaces the entry only once all of it was
    // written.
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text) != text.size() || !entry.commit())
        return NotWritten(entryPath, entry.errorString());
    return {true, {}};
}

AutostartResult UnregisterAtLogOn(const QString& configHome) {
    const QString entryPath = AutostartEntryPath(configHome);
    std::error_code error;
    std::filesystem::remove(QFile::encodeName(entryPath).toStdString(), error);
    // A missing entry, or a path part that is not a folder, means there is nothing to delete, so
    // both count as removed.
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory)
        return NotDeleted(entryPath, QString::fromStdString(error.message()));
    return {true, {}};
}

bool IsRegisteredAtLogOn(const QString& configHome) {
    QFile entry(AutostartEntryPath(configHome));
    // A folder or a missing path at the entry's name counts as not registered.
    if (!QFileInfo(entry).isFile() || !entry.open(QIODevice::ReadOnly))
        return false;
    // An entry the desktop's settings have switched off ("Hidden=true") starts nothing.
    QTextStream lines(&entry);
    QString line;
    bool inMainGroup = false;
    while (lines.readLineInto(&line)) {
        line = line.trimmed();
        // Each group header switches the check on or off, so only a Hidden key in [Desktop Entry]
        // counts; key and value are trimmed, so "Hidden = true" matches but "Hidden=True" does
        // not.
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.section(u'=', 0, 0).trimmed() == QLatin1String("Hidden") &&
                 line.section(u'=', 1).trimmed() == QLatin1String("true"))
            return false;
    }
    // Any other readable entry counts as registered; its Exec line is not checked.
    return true;
}

QString DefaultConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
