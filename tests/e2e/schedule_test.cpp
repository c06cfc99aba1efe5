#include "desktop_session.h"
#include "support/test_environment.h"

#include <QFile>
#include <QThread>

#include <csignal>

// The schedule counts the time that passed while the program was frozen: the run that fell
// due comes at once, not a whole interval after the program goes on.
TEST_F(DesktopTest, ARunThatFellDueWhileFrozenComesAtOnce) {
    const QString source = session.root() + "/work/report.txt";
    writeFile(source, "quarterly numbers");
    session.writeSettings("[Tallowick]\nOftenIndex=2\nInclude%20Date=Off\nFiles=\"" +
                          source.toUtf8() + ";\"\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    const QString backup = session.root() + "/work/report.txt Backup.txt";
    ASSERT_TRUE(WaitForFile(backup));
    QThread::sleep(2); // the run has ended and the count started again
    ASSERT_TRUE(QFile::remove(backup));

    program.sendSignal(SIGSTOP);
    QThread::sleep(20);
    program.sendSignal(SIGCONT);
    // Counting ticks, the next run would come some 13 seconds from now.
    EXPECT_TRUE(WaitForFile(backup, std::chrono::seconds(4)));

    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}
