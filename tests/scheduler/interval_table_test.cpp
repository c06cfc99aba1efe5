#include "scheduler/countdown.h"
#include "scheduler/interval_table.h"

#include <gtest/gtest.h>

TEST(IntervalTableTest, SecondsAreBoundToTheRowText) {
    EXPECT_EQ(IntervalSeconds("Backup every 5 seconds"), 5);
    EXPECT_EQ(IntervalSeconds("Backup every 10 minutes"), 600);
    EXPECT_EQ(IntervalSeconds("Backup every 24 hours"), 86400);
    EXPECT_EQ(IntervalSeconds("backup every 5 seconds"), 0); // exact, letter case counts
    EXPECT_EQ(IntervalSeconds(""), 0);
    EXPECT_EQ(QString::fromLatin1(kIntervalTable[kDefaultIntervalIndex - 1].text),
              "Backup every 10 minutes");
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

TEST(CountdownTest, RunsWhenTheCountReachesTheIntervalAndNotAgainDuringARun) {
    Countdown countdown;
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        const Countdown::Tick tick = countdown.tick(5);
        EXPECT_FALSE(tick.runDue);
        shown << tick.status;
    }
    EXPECT_EQ(shown.last(), "Next backup will occur in 00:00:01");
    EXPECT_TRUE(countdown.tick(5).runDue);
    // Ticks while the run works pass the interval: no second run starts.
    EXPECT_FALSE(countdown.tick(5).runDue);
    EXPECT_FALSE(countdown.tick(5).showProgress);
    countdown.restart();
    EXPECT_EQ(countdown.tick(86400).status, "Next backup will occur in 23:59:59");
    // A zero interval never runs.
    Countdown zero;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(zero.tick(0).runDue);
}
