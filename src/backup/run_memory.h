#pragma once

#include "file_copy.h"

#include <QHash>
#include <QString>

// The last copy a per-file run made of one source, where each run makes a new name.
struct RememberedCopy {
    FileState source; // the source as it was copied
    QString backup;
    FileState backupState; // the copy as it was put in place
};

// What the runs of one process remember of the copies they made, so that a later run can
// leave an unchanged file alone. Used by one run at a time.
struct RunMemory {
    // By source path and destination folder (see PerFileMemoryKey).
    QHash<QString, RememberedCopy> perFile;
};

inline QString PerFileMemoryKey(const QString& source, const QString& folder) {
    return source + QChar(u'\0') + folder;
}
