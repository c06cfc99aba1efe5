#include "backup/backup_runner.h"
#include "backup_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Many runs back to back, as a program left running for weeks makes them: every run gives back
// every descriptor it opened (files, the archiver's pipes, its worker thread's).

namespace {
int openDescriptors() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System).size());
}
} // namespace

class SoakTest : public BackupTest {};

TEST_F(SoakTest, FiveHundredRunsKeepTheDescriptorCount) {
    constexpr int kRuns = 500;
    constexpr int kWarmUp = 20; // Qt opens a few things once, on first use
    BackupOptions o = options();
    o.entries = {source("a/notes.txt", "notes"), source("b/notes.txt", "more notes"),
                 source("data.bin", patterned(256 * 1024, 3)), path("src/missing.txt")};
    BackupRunner runner;
    QSignalSpy finished(&runner, &BackupRunner::finished);
    int baseline = 0;
    QList<int> counts;
    for (int run = 1; run <= kRuns; ++run) {
        o.zipMode = run % 5 == 0;
        // A source changed since the last run, so that every run copies.
        QFile data(path("src/data.bin"));
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        ASSERT_TRUE(data.setFileTime(kNow.addSecs(run), QFileDevice::FileModificationTime));
        data.close();
        ASSERT_TRUE(runner.start(o));
        ASSERT_TRUE(finished.wait(60000)) << "run " << run;
        const auto summary = finished.takeFirst().at(0).value<RunSummary>();
        ASSERT_EQ(summary.problems, 1) << "run " << run << ": " << summary.status.toStdString();
        if (run == kWarmUp)
            baseline = openDescriptors();
        else if (run > kWarmUp)
            counts.append(openDescriptors());
    }
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), baseline);
    EXPECT_EQ(*std::min_element(counts.begin(), counts.end()), baseline);
    EXPECT_EQ(readFile(path("dest/data.bin Backup.bin")), readFile(path("src/data.bin")));
    EXPECT_TRUE(QFile::exists(path("dest/Backup.zip")));
    // A per-file run writes a line per entry; a zip run the missing file's and the archive's.
    EXPECT_EQ(historyLines().size(), kRuns * 4 - kRuns / 5 * 2);
}
