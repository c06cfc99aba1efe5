#include "desktop_session.h"
#include "scenario_support.h"
#include "support/planted_listener.h"
#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// One running copy per user: a later launch hands its wish to the running copy and ends.

TEST_F(DesktopTest, ASecondLaunchBringsTheWindowBackFromTheTrayAndEnds) {
    session.writeSettings("[Tallowick]\nStartStopState=Off\nMinimized=On\n");
    ChildProcess& running = session.startTallowick();
    ASSERT_TRUE(session.waitForTrayIcon(running.pid()));
    EXPECT_FALSE(session.waitForWindow("Tallowick", running.pid(), std::chrono::seconds(3)));

    ChildProcess& second = session.startTallowick();
    EXPECT_EQ(second.waitForExit(), 0);
    const auto window = session.waitForWindow("Tallowick", running.pid());
    ASSERT_TRUE(window);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Shown));
    EXPECT_TRUE(session.trayIcon(running.pid())); // still the one icon, of the running copy

    session.closeWindow(*window);
    EXPECT_EQ(running.waitForExit(), 0);
}

TEST_F(DesktopTest, TwoLaunchesAtOnceLeaveOneProgram) {
    session.writeSettings("[Tallowick]\nStartStopState=Off\n");
    ChildProcess& first = session.startTallowick();
    ChildProcess& second = session.startTallowick();
    const auto oneEnded = [&] {
        first.process().waitForFinished(50);
        second.process().waitForFinished(50);
        return !first.isRunning() || !second.isRunning();
    };
    ASSERT_TRUE(WaitUntil(oneEnded));
    ChildProcess& ended = first.isRunning() ? second : first;
    ChildProcess& running = first.isRunning() ? first : second;
    EXPECT_EQ(ended.waitForExit(), 0);
    const auto window = session.waitForWindow("Tallowick", running.pid());
    ASSERT_TRUE(window);
    EXPECT_TRUE(session.waitForTrayIcon(running.pid()));
    EXPECT_TRUE(running.isRunning());

    session.closeWindow(*window);
    EXPECT_EQ(running.waitForExit(), 0);
}

// A killed copy leaves its socket behind; the next launch is not fooled by it.
TEST_F(DesktopTest, TheSocketOfAKilledCopyDoesNotBlockTheNextStart) {
    session.writeSettings("[Tallowick]\nStartStopState=Off\n");
    ChildProcess& killed = session.startTallowick();
    ASSERT_TRUE(session.waitForWindow("Tallowick", killed.pid()));
    killed.sendSignal(SIGKILL);
    EXPECT_FALSE(killed.waitForExit()); // died from the signal
    EXPECT_TRUE(QFile::exists(session.root() + "/runtime/tallowick.socket"));

    ChildProcess& next = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", next.pid());
    ASSERT_TRUE(window);
    EXPECT_TRUE(next.isRunning());
    session.closeWindow(*window);
    EXPECT_EQ(next.waitForExit(), 0);
}

// Without a runtime folder the copies meet in their private folder below the temporary folder.
// A listener and a lock that another user planted in the shared folder itself never take a
// launch, and something other than a socket at the socket's name never stops one: each launch
// then runs on its own and says so.
TEST_F(DesktopTest, NamesPlantedInTheSharedTemporaryFolderNeitherTakeNorStopALaunch) {
    const QString shared = session.root() + "/shared";
    QDir().mkpath(shared);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    session.environment().remove("XDG_RUNTIME_DIR");
    session.environment().insert("TMPDIR", shared);
    const PlantedListener planted(shared + "/tallowick.socket");
    ASSERT_TRUE(planted.listening());
    writeFile(shared + "/tallowick-launch.lock", QByteArray::number(::getpid()) + "\ntallowick\n");
    const QString privateFolder = shared + QStringLiteral("/tallowick-%1").arg(::getuid());
    QDir().mkpath(privateFolder + "/tallowick.socket");
    ASSERT_EQ(::chmod(QFile::encodeName(privateFolder).constData(), 0700), 0);
    session.writeSettings("[Tallowick]\nStartStopState=Off\n");

    ChildProcess& first = session.startTallowick();
    const auto firstWindow = session.waitForWindow("Tallowick", first.pid());
    ASSERT_TRUE(firstWindow);
    ChildProcess& second = session.startTallowick();
    const auto secondWindow = session.waitForWindow("Tallowick", second.pid());
    ASSERT_TRUE(secondWindow);
    EXPECT_FALSE(planted.reached());
    for (ChildProcess* launch : {&first, &second}) {
        EXPECT_TRUE(launch->output().contains(privateFolder + "/tallowick.socket: it is a folder. "
                                                              "This copy runs on its own"))
            << launch->output().toStdString();
    }
    for (const auto& [launch, window] :
         {std::pair{&first, *firstWindow}, std::pair{&second, *secondWindow}}) {
        session.closeWindow(window);
        EXPECT_EQ(launch->waitForExit(), 0);
    }
}

// A run from the command line meets the window's runs in the shared work folder, the list file
// and the history log: the runs take turns, every archive is whole and holds exactly the listed
// files, and no log line is torn or mixed with another.
TEST_F(DesktopTest, CommandLineRunsBesideTheWindowMakeOnlyWholeArchives) {
    const QString sources = session.root() + "/sources";
    // Enough that packing takes a while, so that the runs meet.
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
    list += (sources + "/missing.txt;").toUtf8(); // each run logs it
    const QString destination = session.root() + "/archives";
    QDir().mkpath(destination);
    session.writeSettings("[Tallowick]\nOftenIndex=1\nCheck1=1\nInclude%20Date=On\n"
                          "Backup%20Option=1\nPath=" +
                          destination.toUtf8() + "/\nFiles=\"" + list + "\"\n");
    ChildProcess& window = session.startTallowick();
    int commandLineRuns = 0;
    for (const QDeadlineTimer deadline(25000); !deadline.hasExpired(); ++commandLineRuns) {
        ChildProcess& run = session.startTallowick({"--backup-now"});
        EXPECT_EQ(run.waitForExit(), 1); // the missing file is a problem
    }
    EXPECT_GE(commandLineRuns, 2);
    EXPECT_TRUE(window.isRunning());
    window.sendSignal(SIGTERM);
    EXPECT_EQ(window.waitForExit(), 0);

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
