#include "core/history_log.h"
#include "history/history_lines.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
QStringList Rows(const HistoryLines& lines) {
    QStringList rows;
    for (int row = 0; row < lines.rowCount(); ++row)
        rows << lines.lineText(row);
    return rows;
}

void Append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
} // namespace

class HistoryLinesTest : public ::testing::Test {
protected:
    // Waits until the rows are expected, read to the end of what the files hold.
    void expectRows(const QStringList& expected) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !lines.isReading() && Rows(lines) == expected; }, 10000))
            << Rows(lines).join(" | ").toStdString();
    }

    QTemporaryDir dir{TestEnvironment::root() + "/lines-XXXXXX"};
    const QString log = FormHistoryLogPath(dir.path());
    const QString oldLog = FormOldHistoryLogPath(log);
    HistoryLines lines;
    QAbstractItemModelTester tester{&lines, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// The older log comes first, so the newest line is the last row; the log is followed through
// appends, a line written in two pieces, a new log started at the size limit, and a clear.
TEST_F(HistoryLinesTest, BothLogsOldestFirstFollowedAsTheyChange) {
    writeFile(oldLog, "a.txt was backup saved at 1\r\n"
                      "b.txt was not backed up at 2: source file not found\r\n");
    writeFile(log, "Backup.zip was created with warnings at 3: odd\r\n"
                   "c.txt was backup saved at 4\r\n"
                   "d.txt was back");
    lines.open(log);
    expectRows({"a.txt was backup saved at 1",
                "b.txt was not backed up at 2: source file not found",
                "Backup.zip was created with warnings at 3: odd", "c.txt was backup saved at 4"});
    QList<bool> problems;
    for (int row = 0; row < lines.rowCount(); ++row)
        problems << lines.data(lines.index(row), HistoryLines::ProblemRole).toBool();
    EXPECT_EQ(problems, (QList<bool>{false, true, true, false}));

    lines.setProblemsOnly(true);
    EXPECT_EQ(Rows(lines), (QStringList{"b.txt was not backed up at 2: source file not found",
                                        "Backup.zip was created with warnings at 3: odd"}));
    QSignalSpy inserted(&lines, &QAbstractItemModel::rowsInserted);
    Append(log, "up saved at 5\r\n");
    AppendHistoryLine(log, "e.txt was not backed up at 6: gone");
    expectRows({"b.txt was not backed up at 2: source file not found",
                "Backup.zip was created with warnings at 3: odd",
                "e.txt was not backed up at 6: gone"});
    EXPECT_GE(inserted.count(), 1); // added as rows, not read again as a whole
    lines.setProblemsOnly(false);
    expectRows({"a.txt was backup saved at 1",
                "b.txt was not backed up at 2: source file not found",
                "Backup.zip was created with warnings at 3: odd", "c.txt was backup saved at 4",
                "d.txt was backup saved at 5", "e.txt was not backed up at 6: gone"});

    // Past the limit the log becomes the older log, which the earlier older log makes room for.
    AppendWhole(log, "f.txt was backup saved at 7\r\n", 10, oldLog);
    expectRows({"Backup.zip was created with warnings at 3: odd", "c.txt was backup saved at 4",
                "d.txt was backup saved at 5", "e.txt was not backed up at 6: gone",
                "f.txt was backup saved at 7"});

    ASSERT_EQ(RemoveHistoryLog(log), QString());
    expectRows({});
    AppendHistoryLine(log, "g.txt was backup saved at 8");
    expectRows({"g.txt was backup saved at 8"});
    EXPECT_EQ(lines.problem(), QString());
}

TEST_F(HistoryLinesTest, AMissingOrUnreadableLog) {
    lines.open(log);
    expectRows({});
    writeFile(oldLog, "a.txt was backup saved at 1\r\n");
    expectRows({"a.txt was backup saved at 1"});
    // A folder in the log's place cannot be read, whoever runs the test.
    ASSERT_TRUE(QDir().mkdir(log));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lines.problem().isEmpty(); }, 10000));
    EXPECT_TRUE(lines.problem().startsWith(log + ": ")) << lines.problem().toStdString();
    EXPECT_EQ(Rows(lines), QStringList{"a.txt was backup saved at 1"});
}

TEST_F(HistoryLinesTest, FindGoesRoundInEitherDirection) {
    writeFile(log, "one.txt was backup saved\r\nTwo.txt was not backed up\r\n"
                   "three.txt was backup saved\r\ntwo more\r\n");
    lines.open(log);
    expectRows({"one.txt was backup saved", "Two.txt was not backed up",
                "three.txt was backup saved", "two more"});
    struct Case {
        QString text;
        int from;
        bool backwards;
        int found;
    };
    const Case cases[] = {
        {"two", -1, false, 1},      // from the top, any letter case
        {"two", 1, false, 3},       // the next one
        {"two", 3, false, 1},       // round past the end
        {"two", 4, true, 3},        // from the bottom up
        {"two", 1, true, 3},        // round past the start
        {"three", 2, false, 2},     // the row itself comes last
        {"nowhere", -1, false, -1}, // not found
        {"", -1, false, -1},        // nothing to find
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " from " + std::to_string(c.from));
        EXPECT_EQ(lines.find(c.text, c.from, c.backwards), c.found);
    }
    lines.setProblemsOnly(true);
    EXPECT_EQ(lines.find("two", -1), 0); // among the rows shown
}

TEST(HistoryLinesProblemTest, WhichLinesTellOfAProblem) {
    const std::pair<const char*, bool> cases[] = {
        {"a.txt was backup saved at 1", false},
        {"c.txt was restored from c.txt Backup.txt at 2", false},
        {"b.txt was not backed up at 3: source file not found", true},
        {"Backup.zip was not created at 4: the archiver 7za was not found", true},
        {"Backup.zip was created with warnings at 5: odd", true},
        {"Changes to 2 files are not watched: too many folders; the interval backs them up.", true},
    };
    for (const auto& [line, problem] : cases)
        EXPECT_EQ(HistoryLines::IsProblemLine(line), problem) << line;
}
