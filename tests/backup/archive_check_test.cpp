/*
 * A table of cases for CheckArchive. It compares the members an archiver listed with an
 * expectation built from the entry names, which of them were gathered, which earlier members were
 * carried over, and whether the archiver warned. Each case gives the expected holdsWhatItShould
 * and the expected missing indices.
 */
#include "backup/archive_check.h"

#include <gtest/gtest.h>

namespace {
// gathered runs parallel to the entry names by index, and missing holds entry indices.
struct Case {
    const char* what;
    QStringList members;
    QList<bool> gathered;
    QSet<QString> carried;
    bool warned;
    bool holds;
    QList<qsizetype> missing;
};
} // namespace

// Entries a.txt, b.txt, c.txt; which were gathered, which earlier members the archive carries
// over, and what the archiver listed in the new archive.
TEST(ArchiveCheckTest, HoldsExactlyTheEntriesMembers) {
    const QStringList names{"a.txt", "b.txt", "c.txt"};
    const QList<Case> cases{
        {"all gathered, in order",
         {"a.txt", "b.txt", "c.txt"},
         {true, true, true},
         {},
         false,
         true,
         {}},
        {"another order", {"c.txt", "a.txt", "b.txt"}, {true, true, true}, {}, false, true, {}},
        {"an earlier member carried over",
         {"a.txt", "b.txt", "c.txt"},
         {true, false, true},
         {"b.txt"},
         false,
         true,
         {}},
        {"an entry with no backup yet",
         {"a.txt", "c.txt"},
         {true, false, true},
         {},
         false,
         true,
         {}},
        {"a carried member lost",
         {"a.txt", "c.txt"},
         {true, false, true},
         {"b.txt"},
         false,
         false,
         {}},
        {"a gathered member missing", {"a.txt", "c.txt"}, {true, true, true}, {}, false, false, {}},
        {"missing after a warning", {"a.txt", "c.txt"}, {true, true, true}, {}, true, true, {1}},
        {"a member of no entry",
         {"a.txt", "b.txt", "c.txt", "x.txt"},
         {true, true, true},
         {},
         false,
         false,
         {}},
        {"a name twice",
         {"a.txt", "b.txt", "b.txt", "c.txt"},
         {true, true, true},
         {},
         false,
         false,
         {}},
        {"an empty archive for gathered files", {}, {true, true, true}, {}, false, false, {}},
        {"nothing gathered or carried", {}, {false, false, false}, {}, false, true, {}},
    };
    // The warning case is the only one where a gathered member may be absent and the archive still
    // hold; then its index, 1 for b.txt, is in missing. An extra member, a doubled name, a lost
    // carried member or an empty archive for gathered files each fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArchiveCheck check =
            CheckArchive(c.members, ArchiveExpectation{names, c.gathered, c.carried, c.warned});
        EXPECT_EQ(check.holdsWhatItShould, c.holds);
        EXPECT_EQ(check.missing, c.missing);
    }
}
