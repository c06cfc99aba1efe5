#include "desktop_session.h"

// The harness's own parts, shown on the small probe program under the real tray host.

TEST_F(DesktopTest, TrayIconIsFoundAndClickedInTheTrayHost) {
    ChildProcess& probe = session.startProgram("tray_probe", TRAY_PROBE_BINARY);
    const auto window = session.waitForWindow("Tray Probe", probe.pid());
    ASSERT_TRUE(window);
    EXPECT_TRUE(probe.output().contains("tray available 1")) << probe.output().toStdString();
    const auto icon = session.waitForTrayIcon(probe.pid());
    ASSERT_TRUE(icon);
    EXPECT_LT(icon->geometry.bottom(), 24); // inside the panel at the top edge

    EXPECT_EQ(session.windowState(*window), WindowState::Shown);
    session.minimiseWindow(*window);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Minimised));
    session.click(*icon); // the probe hides its window on a left click...
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Hidden));
    EXPECT_TRUE(session.trayIcon(probe.pid()));
    session.click(*icon); // ...and shows it again on the next
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Shown));
    EXPECT_EQ(probe.output().count("left click"), 2);

    // The right button opens the menu; the keyboard picks its second command.
    const qsizetype shownWindows = session.visibleWindows(probe.pid()).size();
    session.click(*icon, 3);
    ASSERT_TRUE(
        WaitUntil([&] { return session.visibleWindows(probe.pid()).size() > shownWindows; }));
    session.pressKeys({"Down", "Down", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return probe.output().contains("backupNowRequested"); }));
    EXPECT_FALSE(probe.output().contains("openWindowRequested"));
    EXPECT_TRUE(probe.output().contains("right click"));
}
