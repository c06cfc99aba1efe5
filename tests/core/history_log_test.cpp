#include "core/failure.h"
#include "core/history_log.h"
#include "support/test_environment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
QString freshFolder(QTemporaryDir& dir) {
    EXPECT_TRUE(dir.isValid());
    return dir.path();
}
} // namespace

TEST(HistoryLogTest, PathIsTheProductNameInTheTemporaryFolder) {
    EXPECT_EQ(FormHistoryLogPath("/tmp/a b"), "/tmp/a b/Tallowick.txt");
    EXPECT_EQ(FormHistoryLogPath(""), "");
}

TEST(HistoryLogTest, LinesAreAppendedWithCrLfAndControlCharactersEscaped) {
    QTemporaryDir dir(TestEnvironment::root() + "/log-XXXXXX");
    const QString log = FormHistoryLogPath(freshFolder(dir));
    AppendHistoryLine(log, "report.doc was backup saved at 12/7/26 1:05:09 PM");
    AppendHistoryLine(log, QString::fromUtf8("Büro\nfake line\r.txt\x1b was backup saved"));
    AppendHistoryLine(log, "");
    EXPECT_EQ(readFile(log), "report.doc was backup saved at 12/7/26 1:05:09 PM\r\n"
                             "B\xc3\xbcro\\nfake line\\r.txt\\x1b was backup saved\r\n"
                             "\r\n");
}

TEST(HistoryLogTest, AFailedAppendThrowsTheSystemsWording) {
    QTemporaryDir dir(TestEnvironment::root() + "/log-XXXXXX");
    try {
        AppendHistoryLine(freshFolder(dir) + "/missing/Tallowick.txt", "line");
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), "No such file or directory");
    }
}

// Running copies of the program append to one log; no line may be cut by another.
TEST(HistoryLogTest, LinesFromConcurrentWritersStayWhole) {
    QTemporaryDir dir(TestEnvironment::root() + "/log-XXXXXX");
    const QString log = FormHistoryLogPath(freshFolder(dir));
    constexpr int kWriters = 4;
    constexpr int kLines = 200;
    std::vector<std::unique_ptr<QThread>> writers;
    for (int w = 0; w < kWriters; ++w) {
        const QString line = QString(3000, QChar(u'a' + w));
        writers.emplace_back(QThread::create([log, line] {
            for (int i = 0; i < kLines; ++i)
                AppendHistoryLine(log, line);
        }));
        writers.back()->start();
    }
    for (auto& writer : writers)
        writer->wait();
    const QList<QByteArray> lines = readFile(log).split('\n');
    ASSERT_EQ(lines.size(), kWriters * kLines + 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        ASSERT_EQ(line.size(), 3001);
        EXPECT_EQ(line, QByteArray(3000, line[0]) + '\r') << "line " << i;
    }
}
