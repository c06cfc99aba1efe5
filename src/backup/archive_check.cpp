#include "archive_check.h"

namespace {
// The usual case, without building sets: the archiver keeps the list's order, so the members are
// the gathered entries' names in order, and no entry lost an earlier member.
bool holdsJustTheGathered(const QStringList& members, const ArchiveExpectation& expected) {
    qsizetype held = 0;
    for (qsizetype i = 0; i < expected.gathered.size(); ++i) {
        if (!expected.gathered.at(i)) {
            if (expected.carried.contains(expected.names.at(i)))
                return false;
        } else if (held == members.size() || members.at(held++) != expected.names.at(i)) {
            return false;
        }
    }
    return held == members.size();
}
} // namespace

ArchiveCheck CheckArchive(const QStringList& members, const ArchiveExpectation& expected) {
    ArchiveCheck check;
    if (holdsJustTheGathered(members, expected)) {
        check.holdsWhatItShould = true;
        return check;
    }
    const QSet<QString> found(members.cbegin(), members.cend());
    bool holds = found.size() == members.size(); // no name twice
    qsizetype entriesFound = 0;                  // the entries' names are all different
    for (qsizetype i = 0; i < expected.gathered.size(); ++i) {
        const QString& name = expected.names.at(i);
        if (found.contains(name))
            ++entriesFound;
        else if (expected.gathered.at(i) && expected.warned)
            check.missing.append(i);
        else if (expected.gathered.at(i) || expected.carried.contains(name))
            holds = false;
    }
    // No member that is not an entry's.
    check.holdsWhatItShould = holds && entriesFound == found.size();
    return check;
}
