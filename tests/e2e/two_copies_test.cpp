#include "desktop_session.h"
#include "support/test_environment.h"

#include <QFile>

#include <csignal>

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
