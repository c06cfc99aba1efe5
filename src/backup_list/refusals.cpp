#include "refusals.h"

#include "app/platform.h"

#include <QLocale>
#include <QMap>

namespace {
// More than this many refusals are counted rather than named: a box must fit on the screen.
constexpr qsizetype kMostNamed = 10;
} // namespace

bool HasBadFileName(const QString& path) {
    return FileAttributes(path) == -1;
}

QList<RefusedPath> refusedForBadNames(const QStringList& paths) {
    QList<RefusedPath> refused;
    for (const QString& path : paths)
        refused.append({path, kBadNameReason});
    return refused;
}

QList<RefusedPath> refusedByList(const QList<BackupListModel::Refused>& refused) {
    QList<RefusedPath> result;
    for (const BackupListModel::Refused& each : refused)
        result.append({each.path, refusalReason(each.reason)});
    return result;
}

QString RefusalMessage(const QList<RefusedPath>& refused) {
    QStringList parts;
    if (refused.size() <= kMostNamed) {
        for (const RefusedPath& each : refused)
            parts.append(each.path + QStringLiteral("\r\rwas not added because ") + each.reason +
                         QLatin1Char('.'));
        return parts.join(QStringLiteral("\r\r"));
    }
    QMap<QString, qsizetype> perReason;
    QStringList reasons; // in the order they first occur
    for (const RefusedPath& each : refused) {
        if (!perReason.contains(each.reason))
            reasons.append(each.reason);
        ++perReason[each.reason];
    }
    const QLocale locale;
    parts.append(QStringLiteral("%1 files were not added:").arg(locale.toString(refused.size())));
    for (const QString& reason : reasons)
        parts.append(
            QStringLiteral("%1 because %2.").arg(locale.toString(perReason.value(reason)), reason));
    return parts.join(QLatin1Char('\r'));
}
