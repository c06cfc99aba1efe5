#pragma once

#include "work_folder.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the zip runs of this process remember of the last archive they made.
struct ZipMemory {
    QString archivePath;      // empty: none yet
    FileState archiveState;   // as the run left it
    bool complete = false;    // every entry went in, as it was when gathered
    QStringList entries;      // the list it was made from, when complete
    QList<FileState> sources; // each entry's state as packed, when complete
};

// What the runs of one process remember between them, for the life of the process.
struct RunMemory {
    ZipMemory zip;
};
