#include "desktop_session.h"

#include <QRegularExpression>

// The window on a 1920 x 1080 screen at 200 % scaling.

namespace {
int Captured(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A window's place on the screen with the window manager's frame around it.
QRect FrameOf(DesktopSession& session, const QString& window) {
    const QString info = session.runTool("xwininfo", {"-id", window}).output;
    const QRect client(Captured(info, "Absolute upper-left X:\\s+(-?\\d+)"),
                       Captured(info, "Absolute upper-left Y:\\s+(-?\\d+)"),
                       Captured(info, "Width:\\s+(\\d+)"), Captured(info, "Height:\\s+(\\d+)"));
    // left, right, top, bottom
    const QStringList extents = session.runTool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"})
                                    .output.section(u'=', 1)
                                    .split(u',', Qt::SkipEmptyParts);
    if (extents.size() != 4)
        return client;
    return client.adjusted(-extents[0].toInt(), -extents[2].toInt(), extents[1].toInt(),
                           extents[3].toInt());
}

std::string Shown(const QRect& rect) {
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y())
        .toStdString();
}
} // namespace

class ScaledScreenTest : public DesktopTest {
protected:
    void SetUp() override {
        session.setScreenSize(kScreen.size());
        DesktopTest::SetUp();
        session.environment().insert("QT_SCALE_FACTOR", "2");
    }

    const QRect kScreen{0, 0, 1920, 1080};
};

TEST_F(ScaledScreenTest, TheWholeWindowIsOnTheScreenAndCanBeMadeSmaller) {
    session.writeSettings("[Tallowick]\nStartStopState=Off\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    ASSERT_TRUE(session.waitForWindowState(*window, WindowState::Shown));

    QRect frame;
    const bool onScreen = WaitUntil([&] {
        frame = FrameOf(session, *window);
        return kScreen.contains(frame);
    });
    EXPECT_TRUE(onScreen) << Shown(frame);
    // Drawn at twice the size: wider than the whole window is at 100 %.
    EXPECT_GT(frame.width(), 1400) << Shown(frame);

    // Smaller than its first size, as a person would drag its edge.
    const QRect first = frame;
    session.runTool("xdotool", {"windowsize", *window, "1200", "600"});
    EXPECT_TRUE(WaitUntil([&] {
        frame = FrameOf(session, *window);
        return frame.width() < first.width() && frame.height() < first.height();
    })) << Shown(frame);

    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}
