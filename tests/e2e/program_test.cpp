#include "desktop_session.h"
#include "support/test_environment.h"

// The real program under a real window manager and tray host.

TEST_F(DesktopTest, AWindowManagerCloseRequestEndsTheProgram) {
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    EXPECT_EQ(session.windowState(*window), WindowState::Shown);
    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}

// Making the tray icon asks the session bus for a tray host; a host that hangs there does not
// keep the window from the screen. Once it is gone, the icon comes in the X desktop's tray.
TEST_F(DesktopTest, ATrayHostHungOnTheSessionBusDoesNotHoldTheWindowBack) {
    ASSERT_TRUE(session.startSessionBus()) << session.error().toStdString();
    ChildProcess* host = session.startHungService("org.kde.StatusNotifierWatcher");
    ASSERT_TRUE(host) << session.error().toStdString();
    session.writeSettings("[Tallowick]\nStartStopState=Off\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    EXPECT_EQ(session.windowState(*window), WindowState::Shown);
    EXPECT_FALSE(session.trayIcon(program.pid())); // still waiting for the bus
    host->stop();
    EXPECT_TRUE(session.waitForTrayIcon(program.pid()));
    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(DesktopTest, ClosingStoresTheList) {
    const QString list = session.root() + "/first.txt;" + session.root() + "/second.txt;";
    for (const QString& file : list.split(u';', Qt::SkipEmptyParts))
        writeFile(file, "data");
    session.writeSettings("[Tallowick]\nStartStopState=Off\nFiles=\"" + list.toUtf8() + "\"\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);

    session.writeSettings("[Tallowick]\nStartStopState=Off\n"); // only the close can bring it back
    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(session.setting("Files"), list);
}

TEST_F(DesktopTest, MinimisingHidesIntoTheTrayAndALeftClickBringsTheWindowBack) {
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    const auto icon = session.waitForTrayIcon(program.pid());
    ASSERT_TRUE(icon);

    session.minimiseWindow(*window);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Hidden));
    EXPECT_TRUE(session.trayIcon(program.pid())); // the icon stays
    EXPECT_TRUE(WaitUntil([&] {                   // and a balloon tells where the window went
        QStringList others = session.visibleWindows(program.pid());
        others.removeAll(icon->id);
        others.removeAll(*window);
        return !others.isEmpty();
    }));
    EXPECT_EQ(session.windowState(*window), WindowState::Hidden); // still
    session.click(*icon);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Shown));

    // Only the first minimise of a run hides the window; the next one is ordinary.
    session.minimiseWindow(*window);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Minimised));
    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(DesktopTest, AScheduledRunMakesTheBackupCopyAndTheHistoryLine) {
    const QString source = session.root() + "/work/report.txt";
    writeFile(source, "quarterly numbers");
    session.writeSettings("[Tallowick]\nOftenIndex=1\nInclude%20Date=Off\nFiles=\"" +
                          source.toUtf8() + ";\"\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    const QString backup = session.root() + "/work/report.txt Backup.txt";
    const QString log = session.root() + "/temp/Tallowick.txt";
    ASSERT_TRUE(WaitUntil([&] { return readFile(backup) == "quarterly numbers"; }));
    ASSERT_TRUE(
        WaitUntil([&] { return readFile(log).contains("report.txt was backup saved at "); }));
    EXPECT_TRUE(readFile(log).endsWith("\r\n"));
    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST_F(DesktopTest, StartingInTheTrayHidesTheWindowAndTheTrayMenuExits) {
    session.writeSettings("[Tallowick]\nStartStopState=Off\nMinimized=On\n");
    ChildProcess& program = session.startTallowick();
    const auto icon = session.waitForTrayIcon(program.pid());
    ASSERT_TRUE(icon);
    // Hidden in the tray, the window is not one the window manager shows.
    EXPECT_FALSE(session.waitForWindow("Tallowick", program.pid(), std::chrono::seconds(3)));
    session.click(*icon);
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Shown));

    // "Exit" is the menu's last command; it closes the program as the close box does.
    session.click(*icon, 3);
    session.pressKeys({"Up", "Return"});
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(session.setting("Files"), "");
}
