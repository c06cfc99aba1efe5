/*
 * Checks how failures are reported step by step. FailureReport::message lays out the description,
 * the location with its step and, when available, an email address or history log path. StepGuard
 * runs numbered steps and turns any Failure or std::exception into one report to the reporter,
 * then carries on. Its forms differ only in what a throw yields: step goes on to the next step,
 * test returns true, value returns the fallback, and advance returns false.
 */
#include "core/failure.h"
#include "core/step_guard.h"
#include "support/recording_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// The trailing space matters: the message appends "at line" and the step straight after it.
const QString kLoad = QStringLiteral("in Brennock2021/08/31.Form1.Form_Load ");
}

TEST(FailureReportTest, MessageHasTheExactLayout) {
    const FailureReport report{kLoad, 104, "File not found"};
    const QString head = "File not found\r\nin Brennock2021/08/31.Form1.Form_Load at line 104";
    struct Case {
        QString historyLog;
        QString address;
        QString message;
    };
    // Without an address the build names, the report invents none: it points to the log.
    const Case cases[] = {
        {"/state/Tallowick.txt", "help@example.org",
         head + "\r\rPlease email screenshot of this message to help@example.org"},
        {"/state/Tallowick.txt", "",
         head + "\r\n\r\nHistory log: /state/Tallowick.txt\r\n\r\n"
                "Please keep a screenshot of this message."},
        {"", "", head + "\r\n\r\nPlease keep a screenshot of this message."},
    };
    // Three layouts are checked. An address gives an email request. Without an address but with a
    // log, the log path is shown and the user is asked to keep a screenshot. With neither, only
    // that request follows the head.
    for (const Case& c : cases)
        EXPECT_EQ(report.message(c.historyLog, c.address), c.message);
    // The one-argument form is expected to use supportAddress() as the address.
    EXPECT_EQ(report.message("/state/Tallowick.txt"),
              report.message("/state/Tallowick.txt", supportAddress()));
}

// Failure and std::runtime_error are each reported once, with the step and the exception text, and
// later steps still run. lastStep ends at 106, the last step run, not the last one that failed.
TEST(StepGuardTest, TwoFailingStepsGiveTwoReportsAndTheHandlerFinishes) {
    RecordingReporter reporter;
    StepGuard guard(kLoad, reporter);
    QStringList done;
    guard.step(100, [&] { throw Failure("first"); });
    guard.step(102, [&] { done << "102"; });
    guard.step(104, [&] { throw std::runtime_error("second"); });
    guard.step(106, [&] { done << "106"; });
    ASSERT_EQ(reporter.reports.size(), 2);
    EXPECT_EQ(reporter.reports[0], (FailureReport{kLoad, 100, "first"}));
    EXPECT_EQ(reporter.reports[1], (FailureReport{kLoad, 104, "second"}));
    EXPECT_EQ(done, QStringList({"102", "106"}));
    EXPECT_EQ(guard.lastStep(), 106);
}

TEST(StepGuardTest, AFailingTestRunsTheStepsItGoverns) {
    RecordingReporter reporter;
    StepGuard guard(kLoad, reporter);
    bool governedRan = false;
    // A test that throws counts as true, so the steps it governs still run.
    if (guard.test(188, []() -> bool { throw Failure("Type mismatch"); }))
        guard.step(190, [&] { governedRan = true; });
    EXPECT_TRUE(governedRan);
    ASSERT_EQ(reporter.reports.size(), 1);
    EXPECT_EQ(reporter.reports[0].step, 188);
    // A test that passes or fails normally reports nothing.
    EXPECT_FALSE(guard.test(192, [] { return false; }));
    EXPECT_EQ(reporter.reports.size(), 1);
}

TEST(StepGuardTest, LoopHeadFallsBackAndAFailingAdvanceEndsTheLoop) {
    RecordingReporter reporter;
    StepGuard guard(kLoad, reporter);
    // The bound comes back as the fallback 1 and the throw is reported at step 138.
    const int count = guard.value(
        138, []() -> int { throw Failure("bad bound"); }, 1);
    EXPECT_EQ(count, 1);
    int iterations = 0;
    for (int i = 0; i < 10; ++i) {
        ++iterations;
        // advance returns true until its body throws. At i == 2 it reports and returns false, so
        // the loop body ran three times.
        if (!guard.advance(144, [&] {
                if (i == 2)
                    throw Failure("advance failed");
            }))
            break;
    }
    EXPECT_EQ(iterations, 3);
    ASSERT_EQ(reporter.reports.size(), 2);
    EXPECT_EQ(reporter.reports[0].step, 138);
    EXPECT_EQ(reporter.reports[1].step, 144);
}
