#pragma once

#include "backup_list_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// A path an adding command could not put into the list, and why; the reason completes the
// sentence "... was not added because ".
struct RefusedPath {
    QString path;
    QString reason;

    bool operator==(const RefusedPath&) const = default;
};

inline const QString kBadNameReason = QStringLiteral("it has bad characters in the filename");

// True when the file's attributes cannot be read under this name: the system cannot resolve
// the name it is given.
bool HasBadFileName(const QString& path);

QList<RefusedPath> refusedForBadNames(const QStringList& paths);
QList<RefusedPath> refusedByList(const QList<BackupListModel::Refused>& refused);

// The one message an adding command shows for all it refused: each path with its reason, or,
// when there are many, their count per reason. Empty when nothing was refused.
QString RefusalMessage(const QList<RefusedPath>& refused);
