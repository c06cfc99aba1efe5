/*
 * Forms, recognises and clears the temporary names a run writes under. A name joins the prefix,
 * this process's id and 16 hex digits of randomness, and may carry a suffix. Cleanup removes only
 * the names that match the pattern and whose process is neither this one nor still running.
 */
#include "temporary_files.h"

#include "core/platform.h"
#include "file_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
const QString kPrefix = QStringLiteral(".tallowick-tmp-");

// The archiver adds ".tmp" to an archive it updates.
const QRegularExpression& temporaryNamePattern() {
    // The pattern accepts a bare name, ".zip", or ".zip.tmp", and nothing else after the random
    // part.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\.tallowick-tmp-(\d+)-[0-9a-f]{16}(\.zip(\.tmp)?)?$)"));
    return pattern;
}
} // namespace

QString NewTemporaryPath(const QString& folder, const QString& suffix) {
    // The 64-bit value is padded to 16 hex digits; arg with base 16 writes lower-case digits, as
    // the pattern requires.
    const QString random =
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
    // The process id is formed once per process and reused for every name.
    static const QString self = QString::number(QCoreApplication::applicationPid());
    return QDir(folder).filePath(kPrefix + self + QStringLiteral("-") + random + suffix);
}

bool IsTemporaryName(const QString& fileName) {
    return temporaryNamePattern().match(fileName).hasMatch();
}

void RemoveLeftoverTemporaries(const QString& folder) {
    // Hidden is needed because a name starting with a dot is hidden on Unix; the prefix filter
    // only narrows the list, and the pattern still decides.
    RemoveLeftoverTemporaries(folder,
                              QDir(folder).entryList({kPrefix + QStringLiteral("*")},
                                                     QDir::Files | QDir::Hidden | QDir::System));
}

void RemoveLeftoverTemporaries(const QString& folder, const QStringList& names) {
    const QDir dir(folder);
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& name : names) {
        const QRegularExpressionMatch match = temporaryNamePattern().match(name);
        if (!match.hasMatch())
            continue;
        const qint64 writer = match.captured(1).toLongLong();
        // This process's own files are never removed here. A file whose id belongs to a running
        // process is kept, even if that process is another program that reused the id.
        if (writer != self && !ProcessIsRunning(writer))
            RemoveFileQuietly(dir.filePath(name));
    }
}
