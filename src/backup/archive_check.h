#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What a zip run's new archive must hold: each gathered entry's member, and the earlier member
// of each entry not gathered this time that it carries over; no other member and no name twice.
struct ArchiveExpectation {
    QStringList names;     // each entry's member name, all different
    QList<bool> gathered;  // per entry: its file was gathered into this archive
    QSet<QString> carried; // earlier members the archive carries over
    bool warned = false;   // the archiver warned: a gathered entry's member may be missing
};

struct ArchiveCheck {
    bool holdsWhatItShould = false;
    // Gathered entries whose member is missing after a warning: not backed up by this archive.
    QList<qsizetype> missing;
};

// Checks members, the names the archiver lists in the new archive, against expected.
ArchiveCheck CheckArchive(const QStringList& members, const ArchiveExpectation& expected);
