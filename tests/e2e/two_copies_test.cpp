#include "scenario_support.h"
#include "support/test_environment.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

// Two running copies share the work folder, the list file and the history log: their runs
// take turns, every archive is whole and holds exactly the listed files, and no log line is
// torn or mixed with another.
TEST_F(DesktopTest, TwoCopiesPackingEveryFiveSecondsMakeOnlyWholeArchives) {
    const QString sources = session.root() + "/sources";
    // Enough that packing takes a while, so that the runs of the two copies meet.
    QByteArray data(16 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    const QList<std::pair<QString, QByteArray>> files = {
        {"docs/a.txt", "the first a"},
        {"notes/a.txt", "the second a"},
        {"data.bin", data},
        {"with space.txt", "spaced"},
    };
    QByteArray list;
    for (const auto& [name, content] : files) {
        writeFile(sources + u'/' + name, content);
        list += (sources + u'/' + name).toUtf8() + ';';
    }
    list += (sources + "/missing.txt;").toUtf8(); // each run logs it, from both copies
    const QString destination = session.root() + "/archives";
    QDir().mkpath(destination);
    session.writeSettings("[Tallowick]\nOftenIndex=1\nCheck1=1\nInclude%20Date=On\n"
                          "Backup%20Option=1\nPath=" +
                          destination.toUtf8() + "/\nFiles=\"" + list + "\"\n");
    ChildProcess& first = session.startTallowick();
    ChildProcess& second = session.startTallowick();
    QThread::sleep(30);
    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(second.isRunning());
    first.sendSignal(SIGTERM);
    second.sendSignal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_EQ(second.waitForExit(), 0);

    const QStringList archives = QDir(destination).entryList(QDir::Files | QDir::Hidden);
    EXPECT_GE(archives.size(), 2);
    const QStringList packed = {"a.txt", "a_1.txt", "data.bin", "with space.txt"};
    for (const QString& name : archives) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(name.startsWith("Backup Date ") && name.endsWith(".zip"));
        const QString archive = destination + u'/' + name;
        EXPECT_EQ(SevenZip({"t", archive}).exitCode, 0);
        EXPECT_EQ(ArchiveNames(archive), packed);
        EXPECT_EQ(SevenZip({"e", "-so", archive, "a_1.txt"}).output, "the second a");
    }
    const QByteArray log = readFile(session.tempFolder() + "/Tallowick.txt");
    EXPECT_TRUE(log.endsWith("\r\n"));
    static const QRegularExpression wholeLine(
        QStringLiteral("^(missing\\.txt was not backed up at [^\\r\\n]+: source file not found|"
                       "Backup Date [^\\r\\n]+\\.zip was backup saved at [^\\r\\n]+)$"));
    const QList<QByteArray> lines = log.chopped(2).split('\n');
    EXPECT_GE(lines.size(), archives.size());
    for (const QByteArray& line : lines) {
        ASSERT_TRUE(line.endsWith('\r') || &line == &lines.last()) << line.toStdString();
        EXPECT_TRUE(wholeLine.match(QString::fromUtf8(line).remove(u'\r')).hasMatch())
            << line.toStdString();
    }
}
