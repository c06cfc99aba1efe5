#include "scheduler/boot_clock.h"
#include "scheduler/countdown.h"
#include "scheduler/interval_table.h"

#include <gtest/gtest.h>

#include <time.h>

TEST(IntervalTableTest, RowsAndTheDefault) {
    EXPECT_EQ(QString::fromLatin1(kIntervalTable[kDefaultIntervalIndex - 1].text),
              "Backup every 10 minutes");
    EXPECT_EQ(IntervalSecondsAt(1), 5);
    EXPECT_EQ(IntervalSecondsAt(15), 86400);
    for (const int index : {-1, 0, 16})
        EXPECT_FALSE(IsIntervalIndex(index)) << index;
    EXPECT_TRUE(IsIntervalIndex(1) && IsIntervalIndex(15));
}

TEST(IntervalTableTest, FormatCountdownDropsWholeDays) {
    struct Case {
        int seconds;
        const char* text;
    };
    const Case cases[] = {{0, "00:00:00"},     {4, "00:00:04"},     {599, "00:09:59"},
                          {57599, "15:59:59"}, {86399, "23:59:59"}, {86400, "00:00:00"},
                          {-3, "-00:00:03"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatCountdown(c.seconds), c.text) << c.seconds;
}

// The count is read off the clock to the nearest second, and a run is due from the moment the
// interval is reached, however long after.
TEST(CountdownTest, CountsClockTimeAndNeverShowsANegativeTime) {
    struct Case {
        qint64 elapsedMs;
        int interval;
        const char* left;
        bool runDue;
    };
    const Case cases[] = {
        {0, 5, "00:00:05", false},        {985, 5, "00:00:04", false}, // a tick a little early
        {1040, 5, "00:00:04", false},     {4990, 5, "00:00:00", true}, // or late
        {7300, 5, "00:00:00", true},      {3600000, 600, "00:00:00", true},
        {1000, 86400, "23:59:59", false}, {-2000, 5, "00:00:05", false}, // never counts back
        {50000, 0, "00:00:00", false},                                   // nothing to count
    };
    for (const Case& c : cases) {
        Countdown countdown;
        countdown.restart(1'000'000);
        const Countdown::Tick tick = countdown.tick(1'000'000 + c.elapsedMs, c.interval);
        EXPECT_EQ(tick.status, QStringLiteral("Next backup will occur in ") + c.left)
            << c.elapsedMs;
        EXPECT_EQ(tick.runDue, c.runDue) << c.elapsedMs;
        EXPECT_LE(tick.elapsedSeconds, c.interval) << c.elapsedMs;
    }
}

// The schedule's clock is the one that counts suspend, not the wall clock that a time server
// or a person may step.
TEST(BootClockTest, IsTheClockThatCountsSuspend) {
    const auto read = [](clockid_t clock) {
        timespec now{};
        clock_gettime(clock, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    const qint64 before = read(CLOCK_BOOTTIME);
    const qint64 ours = BootClockMilliseconds();
    const qint64 after = read(CLOCK_BOOTTIME);
    EXPECT_LE(before, ours);
    EXPECT_LE(ours, after);
    EXPECT_GT(std::abs(read(CLOCK_REALTIME) - ours), 1000); // the wall clock is far from it
}
