#include "scenario_support.h"
#include "support/test_environment.h"

// The versions of a listed file reached with the keyboard alone, and read as a screen reader
// reads them.
TEST_F(ScreenReaderTest, TheMenuKeyLeadsToTheVersionsOfTheSelectedFile) {
    const QString file = session.root() + "/work/report.doc";
    const QString dest = session.root() + "/dest";
    writeFile(file, "today's work");
    writeFile(dest + "/report.doc Date Nov 3 2026 Time 09 01 07 AM.doc", "the old text");
    session.writeSettings("[Tallowick]\nStartStopState=Off\nWhereOption=1\nFiles=\"" +
                          file.toUtf8() + ";\"\nPath=" + dest.toUtf8() + "\n");
    ChildProcess& program = session.startTallowick();
    const auto main = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(main);
    ASSERT_TRUE(session.waitForWindowState(*main, WindowState::Shown));
    ASSERT_TRUE(listRows(program.pid())); // the list, which has the focus, is filled

    // Down selects the first entry; the menu key opens the list's menu (a window of its own),
    // and V is its Versions...
    const qsizetype windows = session.visibleWindows(program.pid()).size();
    session.pressKeys({"Down", "Menu"});
    ASSERT_TRUE(
        WaitUntil([&] { return session.visibleWindows(program.pid()).size() == windows + 1; }));
    session.pressKeys({"v"});
    const auto versions = session.waitForWindow("Versions of report.doc", program.pid());
    ASSERT_TRUE(versions);

    std::optional<AccessibleObject> tree;
    ASSERT_TRUE(WaitUntil([&] {
        tree = session.accessibleTree(program.pid());
        return tree && tree->find("label", "1 backup(s) found.");
    }));
    EXPECT_TRUE(tree->find("table", "Versions of report.doc"));
    for (const char* button :
         {"Open", "Show in Folder", "Restore as Copy", "Restore Over Original...", "Close"})
        EXPECT_TRUE(tree->find("push button", button)) << button;

    // Escape closes it; Ctrl+Shift+V in the list brings it back.
    session.pressKeys({"Escape"});
    ASSERT_TRUE(
        WaitUntil([&] { return !session.visibleWindows(program.pid()).contains(*versions); }));
    session.pressKeys({"ctrl+shift+v"});
    EXPECT_TRUE(session.waitForWindow("Versions of report.doc", program.pid()));
    session.closeWindow(*main);
    EXPECT_EQ(program.waitForExit(), 0);
}
