#include "desktop_session.h"

// The real program under a real window manager and tray host.

TEST_F(DesktopTest, AWindowManagerCloseRequestEndsTheProgram) {
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    EXPECT_EQ(session.windowState(*window), WindowState::Shown);
    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}

// Enable once the main window puts its icon in the tray and hides into it.
TEST_F(DesktopTest, DISABLED_MinimisingHidesIntoTheTrayAndALeftClickBringsTheWindowBack) {
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    const auto icon = session.waitForTrayIcon(program.pid());
    ASSERT_TRUE(icon);

    session.minimiseWindow(*window);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Hidden));
    EXPECT_TRUE(session.trayIcon(program.pid())); // the icon stays
    session.click(*icon);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Shown));

    // Only the first minimise of a run hides the window; the next one is ordinary.
    session.minimiseWindow(*window);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Minimised));
    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}
