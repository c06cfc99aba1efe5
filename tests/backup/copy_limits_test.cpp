/*
 * Tests PruneBackups, which removes stamped copies of a file, or stamped archives, from a
 * BackupFolder listing according to CopyLimits: a count and a number of days, 0 meaning no limit.
 * Each case builds a fresh destination holding the copies, look-alike names, a link and a folder,
 * prunes it, and checks that the named copies are gone, the rest unchanged and the link's target
 * untouched. Other tests cover changes between listing and removal, a folder that refuses
 * removals, the RunLine text naming the limits, and file-system calls made to fail one at a time.
 */
#include "backup/copy_limits.h"
#include "backup/run_lines.h"
#include "backup_test_support.h"
#include "core/failure.h"
#include "support/failing_file_system.h"
#include "support/unwritable_folder.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Copies written under these settings carry German stamps and are read with a German name reader.
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QString kFile = "report.doc";

// A stamped copy of kFile, made hoursAgo before kNow (a negative age: after it).
struct Copy {
    double hoursAgo;
    // Tells apart copies stamped in the same second, or, in date form, on the same day.
    int number = 1;
    StampForm form = StampForm::DateAndTime;
    bool english = false; // written under English settings whatever the run's are
};

QString nameOf(const Copy& copy, const QLocale& locale) {
    // Hours become seconds and are truncated: 13.5 hours ago is 48600 seconds before kNow,
    // 23:35:09 on 6 December.
    const QDateTime made = kNow.addSecs(static_cast<qint64>(-copy.hoursAgo * 3600));
    return BackupFileName(kFile, true, copy.form, made, copy.english ? kEnglish : locale,
                          copy.number);
}

// What no limit may ever remove, beside the copies of each case.
const QStringList kLookAlikes = {
    "report.doc Backup.doc",                             // the plain copy
    "report.doc Backup notes.doc",                       // a person's own file
    "report.docx Date Dec 1 2026 Time 01 05 09 PM.docx", // another file's copies
    "Report.doc Date Dec 1 2026 Time 01 05 09 PM.doc",
    "notes.txt Dec 1 2026.txt",
    "report.doc Date Dec 1 2026 Time 01 05 09 PM.docx",
    "report.doc déc. 1 2026.doc", // a locale the run is not in
    "report.doc Dec 01 2026.doc",
};
// Named as old copies of kFile, but a link and a folder.
const QString kLinkName = "report.doc Date Nov 1 2026 Time 01 05 09 PM.doc";
// Both names read as copies of kFile, yet every case expects pruning to leave them in place.
const QString kFolderName = "report.doc Nov 2 2026.doc";

class CopyLimitsTest : public BackupTest {
protected:
    QString folder() const { return path("dest"); }

    // The copies and the look-alikes in a fresh folder; returns the copies' names.
    QStringList makeFolder(const QList<Copy>& copies, const QLocale& locale) {
        // Removed and made again so each case starts with only its own copies and the fixed
        // extras.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        QStringList names;
        for (const Copy& copy : copies) {
            names.append(nameOf(copy, locale));
            // Each copy holds its own name, so the copies' contents differ.
            writeFile(folder() + "/" + names.last(), names.last().toUtf8());
        }
        for (const QString& name : kLookAlikes)
            writeFile(folder() + "/" + name, "keep");
        writeFile(path("outside.doc"), "a link's target");
        // The link points outside the destination; checking outside.doc afterwards shows that
        // removal did not follow it.
        EXPECT_TRUE(QFile::link(path("outside.doc"), folder() + "/" + kLinkName));
        EXPECT_TRUE(QDir().mkpath(folder() + "/" + kFolderName));
        return names;
    }

    QStringList remaining() const {
        // Lists files, links and folders alike, sorted by name, so any change to the folder shows.
        return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                        QDir::Name);
    }

    PruneOutcome prune(const QLocale& locale, const QString& newest, const CopyLimits& limits) {
        // The reader takes the case's locale; in the German case it must still recognise the
        // copies written under English settings.
        const BackupFolder backups(folder(), BackupNameReader(locale));
        // newest names the copy the run just made, or is a null QString when the case has none.
        return PruneBackups(backups, backups.copiesOf(kFile), newest, limits, kNow);
    }
};

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}
} // namespace

// Which copies each limit removes, in each form and in German and English names; the newest
// stays whatever the limits say; what only looks like a copy of the file is never touched.
TEST_F(CopyLimitsTest, RemovesWhatTheLimitsName) {
    struct Case {
        const char* what;
        CopyLimits limits;
        QLocale locale;
        QList<Copy> copies;
        bool firstJustMade; // the first copy is the one the run just made
        QList<int> removed; // indices into copies
        bool farFuture = false;
    };
    // Worked cases: at most 3 keeps copies 0 to 2 hours old and removes those of 3 to 5. Older
    // than 2 days removes 49 and 120 hours but keeps 47. With 300, 240 and 500 hours and limits of
    // 1, the 240-hour copy is the newest and stays. In date form a copy 13.5 hours old is dated 6
    // December and counts from that day's start, so it is older than the 12-hour copy and goes
    // first under a count of 2.
    const QList<Case> cases = {
        {"no limit", {0, 0}, kEnglish, {{0}, {1000}, {5000}}, true, {}},
        {"at most 3", {3, 0}, kEnglish, {{0}, {1}, {2}, {3}, {4}, {5}}, true, {3, 4, 5}},
        {"none just made: the newest by stamp counts first",
         {2, 0},
         kEnglish,
         {{3}, {0}, {1}, {2}},
         false,
         {0, 3}},
        {"older than 2 days", {0, 2}, kEnglish, {{0}, {1}, {47}, {49}, {120}}, true, {3, 4}},
        {"both limits: either removes", {2, 2}, kEnglish, {{0}, {1}, {30}, {49}}, true, {2, 3}},
        {"the newest by stamp stays though every limit names it",
         {1, 1},
         kEnglish,
         {{300}, {240}, {500}},
         false,
         {0, 2}},
        {"the only copy", {1, 1}, kEnglish, {{900}}, false, {}},
        {"numbered copies of one second, newest number first",
         {2, 0},
         kEnglish,
         {{0, 3}, {0, 2}, {0}, {1}},
         true,
         {2, 3}},
        {"date form: age by calendar day",
         {0, 1},
         kEnglish,
         {{0, 1, StampForm::DateOnly},
          {24, 1, StampForm::DateOnly},
          {48, 1, StampForm::DateOnly},
          {72, 1, StampForm::DateOnly}},
         true,
         {2, 3}},
        {"date form: count with numbered days",
         {2, 0},
         kEnglish,
         {{0, 1, StampForm::DateOnly},
          {24, 1, StampForm::DateOnly},
          {24, 2, StampForm::DateOnly},
          {48, 1, StampForm::DateOnly}},
         true,
         {1, 3}},
        {"both forms: a date-only copy stands at its day's start",
         {2, 0},
         kEnglish,
         {{0}, {13.5, 1, StampForm::DateOnly}, {12}},
         true,
         {1}},
        {"German and English names under German settings",
         {2, 0},
         kGerman,
         {{0}, {1, 1, StampForm::DateAndTime, true}, {2}, {3, 1, StampForm::DateAndTime, true}},
         true,
         {2, 3}},
        {"German date form",
         {0, 3},
         kGerman,
         {{0, 1, StampForm::DateOnly}, {24 * 5, 1, StampForm::DateOnly}},
         true,
         {1}},
        {"a stamp ahead of the clock is kept and counts as newest",
         {2, 1},
         kEnglish,
         {{0}, {-2}, {1}, {50}},
         true,
         {2, 3}},
        {"a stamp more than a day ahead: nothing removed",
         {1, 1},
         kEnglish,
         {{0}, {-25}, {1}, {50}},
         true,
         {},
         true},
        {"tomorrow's date-only copy is ahead, not far",
         {1, 0},
         kEnglish,
         {{0}, {-24, 1, StampForm::DateOnly}, {1}},
         true,
         {2}},
    };
    // A stamp ahead of the clock is kept: with 1 copy, a copy dated tomorrow and the one just made
    // both stay, and only the hour-old copy goes. A stamp more than a day ahead stops all removal
    // and sets farFuture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList names = makeFolder(c.copies, c.locale);
        const QStringList before = remaining();
        QStringList expected;
        for (const int i : c.removed)
            expected.append(names.at(i));
        // Without firstJustMade the newest by stamp is kept: copies 3, 0, 1 and 2 hours old with a
        // count of 2 keep the 0- and 1-hour ones.
        const PruneOutcome outcome =
            prune(c.locale, c.firstJustMade ? names.first() : QString(), c.limits);
        EXPECT_EQ(sorted(outcome.removed), sorted(expected));
        EXPECT_TRUE(outcome.failures.isEmpty());
        EXPECT_EQ(outcome.farFuture, c.farFuture);
        // The expected remainder is the listing before pruning less the removed names, so
        // look-alikes, the link and the folder must all survive.
        QStringList left = before;
        for (const QString& name : expected)
            left.removeOne(name);
        EXPECT_EQ(remaining(), left);
        EXPECT_EQ(readFile(path("outside.doc")), "a link's target");
    }
}

// The stamped archives are the copies of a zip run; "Backup.zip" is never removed.
TEST_F(CopyLimitsTest, ZipArchives) {
    QDir().mkpath(folder());
    QStringList stamped;
    for (const int hoursAgo : {0, 1, 2, 30}) {
        // Archives 0, 1, 2 and 30 hours old; limits of 2 copies and 1 day remove the 2-hour one by
        // count and the 30-hour one by both.
        stamped.append(ArchiveFileName(true, StampForm::DateAndTime, kNow.addSecs(-hoursAgo * 3600),
                                       kEnglish));
        writeFile(folder() + "/" + stamped.last(), "zip");
    }
    // Names that only resemble stamped archives, kept however the limits are set.
    for (const QString name : {"Backup.zip", "Backup (2).zip", "Backup Dec 1 2026.zip.zip"})
        writeFile(folder() + "/" + name, "keep");
    const BackupFolder backups(folder(), BackupNameReader(kEnglish));
    const PruneOutcome outcome =
        PruneBackups(backups, backups.archives(), stamped.first(), {2, 1}, kNow);
    EXPECT_EQ(sorted(outcome.removed), sorted({stamped.at(2), stamped.at(3)}));
    EXPECT_EQ(remaining(), sorted({"Backup (2).zip", "Backup Dec 1 2026.zip.zip", "Backup.zip",
                                   stamped.at(0), stamped.at(1)}));
}

// Between the listing and the removal: a copy removed by someone else is no failure; a link or
// a folder put in a copy's place is left alone; a copy that cannot be removed is named and
// stays.
TEST_F(CopyLimitsTest, WhatChangesAfterTheListing) {
    // After listing, copy 1 is deleted, 2 replaced by a link and 3 by a folder; with a count of 1
    // the just-made copy stays, leaving 4 as the one plain copy to remove.
    const QStringList names = makeFolder({{0}, {1}, {2}, {3}, {4}}, kEnglish);
    const BackupFolder backups(folder(), BackupNameReader(kEnglish));
    QFile::remove(folder() + "/" + names.at(1));
    QFile::remove(folder() + "/" + names.at(2));
    ASSERT_TRUE(QFile::link(path("outside.doc"), folder() + "/" + names.at(2)));
    QFile::remove(folder() + "/" + names.at(3));
    ASSERT_TRUE(QDir().mkpath(folder() + "/" + names.at(3)));
    const PruneOutcome outcome =
        PruneBackups(backups, backups.copiesOf(kFile), names.first(), {1, 0}, kNow);
    EXPECT_EQ(outcome.removed, QStringList{names.at(4)});
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_TRUE(QFileInfo(folder() + "/" + names.at(2)).isSymLink());
    EXPECT_TRUE(QFileInfo(folder() + "/" + names.at(3)).isDir());
    EXPECT_EQ(readFile(path("outside.doc")), "a link's target");

    makeFolder({{0}, {1}, {2}}, kEnglish);
    // Makes the destination refuse removals while it lives; where that cannot be done, the rest is
    // skipped.
    UnwritableFolder unwritable(folder());
    if (!unwritable.made())
        GTEST_SKIP() << "no folder here refuses removals";
    const PruneOutcome refused = prune(kEnglish, names.first(), {1, 0});
    EXPECT_EQ(refused.removed, QStringList());
    // With a count of 1, copies 1 and 2 are due; each refusal is reported with a reason and none
    // counts as removed.
    ASSERT_EQ(refused.failures.size(), 2);
    for (const NotRemoved& failure : refused.failures) {
        EXPECT_TRUE(failure.name == names.at(1) || failure.name == names.at(2))
            << failure.name.toStdString();
        EXPECT_FALSE(failure.reason.isEmpty());
    }
    // The three copies, the look-alikes, the link and the folder are all still there.
    EXPECT_EQ(remaining().size(), 3 + kLookAlikes.size() + 2);
}

TEST(RunLineTest, NamesTheLimitsSet) {
    struct Case {
        CopyLimits limits;
        QString line;
    };
    // The line names only the limits that are set, joined by a slash, with copy and day singular
    // for 1.
    const QList<Case> cases = {
        {{5, 0}, "a.txt Dec 1 2026.txt was deleted at NOW (keeping 5 copies)"},
        {{0, 30}, "a.txt Dec 1 2026.txt was deleted at NOW (keeping 30 days)"},
        {{5, 30}, "a.txt Dec 1 2026.txt was deleted at NOW (keeping 5 copies / 30 days)"},
        {{1, 1}, "a.txt Dec 1 2026.txt was deleted at NOW (keeping 1 copy / 1 day)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLine::Deleted("a.txt Dec 1 2026.txt", "NOW", c.limits), c.line);
}

// Fails the 1st, 2nd, ... file-system call of a listing and its pruning, once and from then
// on: whatever fails, only copies the limits name are gone, each of them reported as removed,
// and each one left is named as a failure.
TEST_F(CopyLimitsTest, FailingCallsRemoveNothingElse) {
    using FailingFileSystem::Kind;
    // Limits of 2 copies and 1 day over copies 0, 1, 2, 3 and 50 hours old choose indices 2, 3 and
    // 4; only those may go.
    const QList<Copy> copies = {{0}, {1}, {2}, {3}, {50}};
    for (const Kind kind : {Kind::Once, Kind::FromThenOn}) {
        // nth rises until a run has no call fail; the cap of 1000 keeps a wrong count from looping
        // without end.
        for (int nth = 1;; ++nth) {
            ASSERT_LT(nth, 1000);
            const QStringList names = makeFolder(copies, kEnglish);
            const QStringList before = remaining();
            const QSet<QString> chosen = {names.at(2), names.at(3), names.at(4)};
            // Stays empty if prune throws, so no removal or failure is then read from it.
            PruneOutcome outcome;
            bool listed = true;
            // Chooses the nth call to fail, either that one call alone or it and every call after
            // it.
            FailingFileSystem::arm(nth, kind);
            // A thrown Failure means the listing itself failed; then nothing is named as a
            // failure, which the check below allows.
            try {
                outcome = prune(kEnglish, names.first(), {2, 1});
            } catch (const Failure&) {
                listed = false;
            }
            // Disarmed before any check, so the checks' own file-system calls are not failed.
            const FailingFileSystem::Outcome failing = FailingFileSystem::disarm();
            SCOPED_TRACE(QStringLiteral("call %1 failing %2 (%3)")
                             .arg(nth)
                             .arg(kind == Kind::Once ? "once" : "from then on")
                             .arg(failing.firstFailed)
                             .toStdString());
            const QStringList left = remaining();
            for (const QString& name : before) {
                const bool gone = !left.contains(name);
                const bool failed =
                    std::any_of(outcome.failures.cbegin(), outcome.failures.cend(),
                                [&](const NotRemoved& f) { return f.name == name; });
                // Anything not chosen must remain whatever call failed.
                if (!chosen.contains(name)) {
                    EXPECT_FALSE(gone) << name.toStdString();
                    continue;
                }
                // A chosen copy is gone exactly when it is reported removed; when the listing
                // worked, one still present must be named as a failure.
                EXPECT_EQ(gone, outcome.removed.contains(name)) << name.toStdString();
                EXPECT_EQ(!gone && listed, failed) << name.toStdString();
            }
            // When no call failed, all three chosen copies go, and this must come only after more
            // than five calls were tried.
            if (failing.failed == 0) {
                EXPECT_EQ(outcome.removed.size(), 3);
                EXPECT_GT(nth, 5);
                break;
            }
        }
    }
}
