/*
 * Works out where the history log and its earlier copy are kept, and turns lines into the bytes
 * appended to the log. Tab is kept, any other control character is escaped, and each line ends in
 * CR LF. The text is in the system code page on Windows and UTF-8 elsewhere, and AppendWhole
 * receives the whole batch along with the earlier log's path.
 */
#include "history_log.h"

#include "core/platform.h"
#include "core/product_name.h"
#include "core/text_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
QString logBaseName() {
    return StripFileNameChars(DropTrailingWord(kProductName, QStringLiteral("Software")));
}
} // namespace

QString FormHistoryLogPath(const QString& folder) {
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(logBaseName() + QStringLiteral(".txt"));
}

QString ResolveHistoryLogPath(const TemporaryFolder& temporary) {
    // An empty folder path gives an empty log path, and callers then have no log.
    return FormHistoryLogPath(temporary.namedByTemp ? temporary.path : StateFolder());
}

QString FormOldHistoryLogPath(const QString& logPath) {
    if (logPath.isEmpty())
        return {};
    // Only the folder of logPath is kept; the earlier log's name comes from the product name, not
    // from logPath's own name.
    return QDir(QFileInfo(logPath).path()).filePath(logBaseName() + QStringLiteral(".old.txt"));
}

QString RemoveHistoryLog(const QString& logPath) {
    for (const QString& path : {logPath, FormOldHistoryLogPath(logPath)}) {
        const QFileInfo info(path);
        // An empty path and an absent file are skipped, but a dangling link still counts and is
        // removed.
        if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
            continue;
        QFile file(path);
        if (file.remove())
            continue;
        // A read-only file: give the owner write permission, then try once more.
        if (info.isFile() && !info.isSymLink() &&
            file.setPermissions(file.permissions() | QFileDevice::WriteOwner) && file.remove())
            continue;
        // The first file that cannot be removed ends the loop, so when the current log fails the
        // earlier one is not tried.
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    }
    return {};
}

namespace {
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    // C0 controls, DEL and the C1 range all count as control characters.
    return u < 0x20 || (u >= 0x7f && u < 0xa0);
}

bool needsEscape(QChar c) {
    return c != u'\t' && isControl(c);
}

QString escaped(const QString& line) {
    QString escaped;
    escaped.reserve(line.size() + 8);
    for (const QChar c : line) {
        if (!needsEscape(c))
            escaped += c;
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    }
    return escaped;
}

// Appends line, its control characters escaped, and CR LF in the log's encoding. Nearly every
// line has none, and is encoded as it stands.
void appendLineBytes(QByteArray& bytes, const QString& line) {
    const QString text =
        std::none_of(line.cbegin(), line.cend(), needsEscape) ? line : escaped(line);
#ifdef Q_OS_WIN
    bytes += text.toLocal8Bit(); // the system code page
#else
    bytes += text.toUtf8();
#endif
    bytes += "\r\n";
}
} // namespace

QString DecodeHistoryLine(QByteArrayView bytes) {
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

QString AppendHistoryLine(const QString& logPath, const QString& line) {
    return AppendHistoryLines(logPath, {line});
}

QString AppendHistoryLines(const QString& logPath, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        appendLineBytes(bytes, line);
    // All lines share one buffer, so a batch lands in one write, and the size check counts the
    // whole batch.
    return AppendWhole(logPath, bytes, kHistoryLogLimit, FormOldHistoryLogPath(logPath));
}
