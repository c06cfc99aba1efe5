#include "desktop_session.h"
#include "support/test_environment.h"

#include <QDir>

#include <csignal>

// The real program ended in other ways than by its close box, fed bad input, and writing where
// the disk says no. The window is read and pressed as a screen reader does.

namespace {
const QString kBackupList = QStringLiteral("File(s) To Backup");

// A test whose desktop also carries the accessibility bus.
class FaultsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_TRUE(session.startAccessibility()) << session.error().toStdString();
    }

    // The paths the backup list shows, once the window is readable.
    std::optional<QStringList> listRows(qint64 pid) {
        const auto tree = session.accessibleTree(pid);
        const AccessibleObject* list = tree ? tree->find("tree", kBackupList) : nullptr;
        if (!list)
            return std::nullopt;
        QStringList rows;
        for (const AccessibleObject* cell : list->findAll("table cell"))
            rows << cell->name;
        return rows;
    }

    // Presses a button of pid's windows as soon as it can be found.
    bool press(qint64 pid, const QString& caption) {
        return WaitUntil([&] { return session.press(pid, "push button", caption); });
    }
};
} // namespace

// Changes to the list reach the settings store within a second, and a termination request
// closes the program as its close box does; either way the next start shows the same list.
TEST_F(FaultsTest, TheListOutlivesATerminatedOrKilledProgram) {
    struct Case {
        int signal;
        bool endsNormally; // ran the close sequence and exited with 0
    };
    for (const Case c : {Case{SIGTERM, true}, Case{SIGKILL, false}}) {
        SCOPED_TRACE(c.signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        session.writeSettings("[Tallowick]\nStartStopState=Off\n");
        ChildProcess& first = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", first.pid()));
        ASSERT_TRUE(press(first.pid(), "Load Sample/Example Files"));
        ASSERT_TRUE(press(first.pid(), "No")); // do not open the samples' folder
        QStringList added;
        ASSERT_TRUE(WaitUntil([&] {
            added = listRows(first.pid()).value_or(QStringList());
            return !added.isEmpty();
        }));
        const QString stored = added.join(u';') + u';';
        if (c.signal == SIGKILL) { // nothing runs at a kill: the list must be stored already
            ASSERT_TRUE(WaitUntil([&] { return session.setting("Files") == stored; }));
        }
        first.sendSignal(c.signal);
        const auto exitCode = first.waitForExit();
        EXPECT_EQ(exitCode.has_value(), c.endsNormally);
        if (c.endsNormally) {
            EXPECT_EQ(exitCode, 0);
        }
        EXPECT_EQ(session.setting("Files"), stored);

        ChildProcess& next = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", next.pid()));
        QStringList shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = listRows(next.pid()).value_or(QStringList());
            return shown == added;
        })) << shown.join(", ").toStdString();
        next.stop();
    }
}
