/*
 * Drives a FailureAnnouncer through sequences of runs and checks which runs bring an announcement
 * and what it says. Announce feeds each run as the runner would: one entry that worked, then each
 * failing entry with its reason, then runFinished with a summary whose verdict follows from the
 * problem count and the stopped flag. It tallies problem and recovery announcements apart. A
 * waiting run sends no entries, only a summary naming the absent folder. One announcer lasts
 * across all runs of a case, so what earlier runs left behind decides whether a later run is
 * announced.
 */
#include "shell_ui/failure_announcer.h"

#include <gtest/gtest.h>

namespace {
// An entry that fails in a run: its source path, and the reason handed to entryFinished as its
// error text.
struct Failing {
    const char* source;
    const char* reason;
};
// One run as the runner reports it: the entries that failed among those that worked.
struct RunOfEntries {
    QList<Failing> failing;
    int otherProblems = 0; // problems that belong to no entry
    bool stopped = false;
    bool waiting = false; // refused: the backup folder is not present
};

// What one sequence of runs announced: problems and recoveries counted apart, and each
// announcement's body in the order told.
struct Told {
    int problems = 0;
    int recoveries = 0;
    QStringList bodies;
};

Told Announce(const QList<RunOfEntries>& runs) {
    FailureAnnouncer announcer;
    Told told;
    for (const RunOfEntries& run : runs) {
        // Starts from a waiting summary with the HadProblems verdict; only a waiting run keeps it,
        // adding the absent folder, and any other run replaces it whole below.
        RunSummary summary{"Waiting for the backup folder /media/drive/", 3, 1,
                           RunVerdict::HadProblems};
        if (run.waiting) {
            summary.absentFolder = "/media/drive/";
        } else {
            // Every run that is not waiting first finishes one entry that worked, so failures are
            // always reported among working entries, and a run without failures still finished
            // something.
            announcer.entryFinished(
                {1, "/work/fine.txt", "/work/fine.txt Backup.txt", true, {}, false});
            for (const Failing& failing : run.failing)
                announcer.entryFinished({2, failing.source, {}, false, failing.reason, false});
            // Problems are the failing entries plus those of the run itself; two failing entries
            // with otherProblems 1 give 3 and HadProblems. Stopped wins over any count, so a
            // stopped run with failures still reports Stopped.
            const int problems = static_cast<int>(run.failing.size()) + run.otherProblems;
            const RunVerdict verdict = run.stopped    ? RunVerdict::Stopped
                                       : problems > 0 ? RunVerdict::HadProblems
                                                      : RunVerdict::Ok;
            summary = {problems > 0 ? "finished with problems" : "complete", 3, problems, verdict};
        }
        // An empty result means the run brings nothing worth telling; such runs add to neither
        // count nor to the bodies.
        const auto announcement = announcer.runFinished(summary);
        if (!announcement)
            continue;
        // Picks the recovery count or the problem count by the announcement's recovered flag, and
        // increments the one picked.
        ++(announcement->recovered ? told.recoveries : told.problems);
        told.bodies << announcement->body;
    }
    return told;
}

// Both failures of a.txt share a path but differ in reason, so a case that swaps them sees what
// fails change.
const Failing kMissingA{"/work/a.txt", "source file not found"};
const Failing kLockedA{"/work/a.txt", "Permission denied"};
const Failing kMissingB{"/work/b.txt", "source file not found"};
// A run refused because the backup folder is absent: waiting is set, all else is left at its
// default.
const RunOfEntries kWaiting{{}, 0, false, true};
} // namespace

// People hear when backups start to fail, when what fails changes, and when they work again;
// never once per run.
TEST(FailureAnnouncerTest, AnnouncesChangesOfWhatFailsNotEveryRun) {
    struct Case {
        const char* what;
        QList<RunOfEntries> runs;
        int problems;
        int recoveries;
    };
    // Each case gives its runs and the problem and recovery announcements they bring. Failure,
    // recovery, the same failure: the first run is announced as a problem, the clean run as a
    // recovery, and the repeat counts as new after the recovery, giving 2 and 1.
    const Case cases[] = {
        {"clean runs", {{}, {}}, 0, 0},
        {"first failure", {{{kMissingA}}}, 1, 0},
        {"the same failure again", {{{kMissingA}}, {{kMissingA}}, {{kMissingA}}}, 1, 0},
        {"another entry fails", {{{kMissingA}}, {{kMissingA, kMissingB}}}, 2, 0},
        {"one of two mended", {{{kMissingA, kMissingB}}, {{kMissingB}}}, 2, 0},
        {"the reason changes", {{{kMissingA}}, {{kLockedA}}}, 2, 0},
        {"recovery", {{{kMissingA}}, {}}, 1, 1},
        {"recovery, then clean runs", {{{kMissingA}}, {}, {}}, 1, 1},
        {"failure, recovery, the same failure", {{{kMissingA}}, {}, {{kMissingA}}}, 2, 1},
        {"a problem of the run itself", {{{}, 1}, {{}, 1}, {}}, 1, 1},
        // A stopped run tried only some entries: it neither repeats nor ends the problems.
        {"a stopped run between failures", {{{kMissingA}}, {{}, 0, true}, {{kMissingA}}}, 1, 0},
        {"a stopped first run", {{{kMissingA}, 0, true}}, 0, 0},
        {"waiting for the backup folder", {{}, kWaiting, kWaiting, kWaiting, {}}, 1, 1},
        {"a problem of the run itself, then waiting", {{{}, 1}, kWaiting}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Told told = Announce(c.runs);
        EXPECT_EQ(told.problems, c.problems);
        EXPECT_EQ(told.recoveries, c.recoveries);
    }
}

// What fails is named with its reason, a few at most; the run's own status comes last.
TEST(FailureAnnouncerTest, TheNotificationNamesWhatFailedAndWhy) {
    // Five failing entries and no working one. The body names the first three by file name without
    // folder, then counts the rest (5 - 3 = 2) and ends with the run's status.
    FailureAnnouncer announcer;
    for (int i = 1; i <= 5; ++i)
        announcer.entryFinished({i,
                                 QStringLiteral("/work/file%1.txt").arg(i),
                                 {},
                                 false,
                                 "source file not found",
                                 false});
    const auto failed = announcer.runFinished(
        {"Auto Backup finished with 5 problem(s) at noon", 5, 5, RunVerdict::HadProblems});
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->recovered);
    EXPECT_EQ(failed->title, "Tallowick: backup problems");
    EXPECT_EQ(failed->body, "file1.txt: source file not found\n"
                            "file2.txt: source file not found\n"
                            "file3.txt: source file not found\n"
                            "and 2 more\n"
                            "Auto Backup finished with 5 problem(s) at noon");

    // The next clean run after those failures is announced as a recovery whose body is only the
    // run's status.
    const auto mended =
        announcer.runFinished({"Auto Backup Complete at one", 5, 0, RunVerdict::Ok});
    ASSERT_TRUE(mended);
    EXPECT_TRUE(mended->recovered);
    EXPECT_EQ(mended->title, "Tallowick: backups work again");
    EXPECT_EQ(mended->body, "Auto Backup Complete at one");
}
