#include "history_log.h"

#include "core/product_name.h"

#include <QDir>

QString FormHistoryLogPath(const QString& temporaryFolder) {
    if (temporaryFolder.isEmpty())
        return {};
    const QString base =
        StripFileNameChars(DropTrailingWord(kProductName, QStringLiteral("Software")));
    return QDir(temporaryFolder).filePath(base + QStringLiteral(".txt"));
}

namespace {
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u < 0xa0);
}
} // namespace

QByteArray HistoryLineBytes(const QString& line) {
    QString escaped;
    escaped.reserve(line.size() + 2);
    for (const QChar c : line) {
        if (!isControl(c) || c == u'\t')
            escaped += c;
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    }
    escaped += QStringLiteral("\r\n");
#ifdef Q_OS_WIN
    return escaped.toLocal8Bit(); // the system code page
#else
    return escaped.toUtf8();
#endif
}

void AppendHistoryLine(const QString& logPath, const QString& line) {
    AppendWhole(logPath, HistoryLineBytes(line));
}

void AppendHistoryLines(const QString& logPath, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += HistoryLineBytes(line);
    AppendWhole(logPath, bytes);
}
