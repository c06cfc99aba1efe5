/*
 * Checks TrayIcon, which keeps tip, icon, schedule and last result itself. It creates its
 * QSystemTrayIcon child only when put in the tray; when held back for a window, it waits until
 * that window is painted or a balloon is shown. The tip is built from the program's name, the
 * schedule line and the last result, and a result with problems swaps the icon for the warning
 * variant. Icon activations become leftClicked or rightClicked, and the context menu's five
 * commands, a checkable watch switch among them, become signals. Each test builds its own
 * TrayIcon.
 */
#include "shell_ui/ui/tray_icon.h"

#include <QAction>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>

namespace {
// Finds the QSystemTrayIcon child, or nullptr while none has been created.
QSystemTrayIcon* TrayIconOf(TrayIcon& tray) {
    return tray.findChild<QSystemTrayIcon*>();
}
} // namespace

TEST(TrayIconTest, StartsOutOfTheTrayWithTheProgramIconAndName) {
    TrayIcon tray;
    EXPECT_FALSE(tray.isInTray());
    EXPECT_EQ(TrayIconOf(tray), nullptr); // nothing asked of the desktop yet
    EXPECT_EQ(tray.toolTip(), "Tallowick");
    const QList<QSize> sizes = tray.icon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)))
        << sizes.size() << " sizes";
    EXPECT_EQ(ProgramIcon().availableSizes(), sizes);
}

TEST(TrayIconTest, InTraySwitchesTheIconAndKeepsTipAndIcon) {
    TrayIcon tray;
    tray.setToolTip("before"); // stored while out of the tray, shown once in it
    tray.setInTray(true);
    EXPECT_TRUE(tray.isInTray());
    EXPECT_TRUE(TrayIconOf(tray)->isVisible());
    EXPECT_EQ(TrayIconOf(tray)->toolTip(), "before");
    tray.setInTray(true);
    EXPECT_TRUE(TrayIconOf(tray)->isVisible());

    tray.setToolTip("after");
    EXPECT_EQ(tray.toolTip(), "after");
    tray.setInTray(false);
    EXPECT_FALSE(tray.isInTray());
    EXPECT_FALSE(TrayIconOf(tray)->isVisible());
    EXPECT_EQ(tray.toolTip(), "after");
}

// Held back for a window, the icon comes once the window has been painted, or at once for a
// balloon; what was set meanwhile is on it.
TEST(TrayIconTest, AHeldBackIconComesAfterTheWindowIsPaintedOrWithABalloon) {
    for (const bool balloon : {false, true}) {
        SCOPED_TRACE(balloon ? "balloon" : "window painted");
        QWidget window;
        TrayIcon tray;
        // Held back before setInTray, so the calls that follow only change stored state and create
        // no icon yet.
        tray.holdBackUntilPainted(window);
        tray.setInTray(true);
        tray.setSchedule("Next backup at 14:05:30");
        tray.setLastResult("Auto Backup finished with 1 problem(s) at noon", true);
        EXPECT_EQ(TrayIconOf(tray), nullptr);
        if (balloon) {
            tray.showBalloon("text", "Tallowick", 5, false);
        } else {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // The icon is not there right after show; qWaitFor runs the event loop until it
            // appears or its default timeout passes.
            ASSERT_TRUE(QTest::qWaitFor([&] { return TrayIconOf(tray) != nullptr; }));
        }
        ASSERT_NE(TrayIconOf(tray), nullptr);
        EXPECT_TRUE(TrayIconOf(tray)->isVisible());
        // The icon created late must carry what was set while it was held back: the same tip, the
        // same icon and the tray's own menu.
        EXPECT_EQ(TrayIconOf(tray)->toolTip(), tray.toolTip());
        EXPECT_EQ(TrayIconOf(tray)->icon().cacheKey(), tray.icon().cacheKey());
        EXPECT_EQ(TrayIconOf(tray)->contextMenu(), tray.contextMenu());
    }
}

TEST(TrayIconTest, ANullIconLeavesThePresentOne) {
    TrayIcon tray;
    tray.setInTray(true);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon redIcon(red);
    tray.setIcon(redIcon);
    EXPECT_EQ(tray.icon().cacheKey(), redIcon.cacheKey());
    tray.setIcon(QIcon());
    EXPECT_EQ(tray.icon().cacheKey(), redIcon.cacheKey());
    EXPECT_EQ(TrayIconOf(tray)->icon().cacheKey(), redIcon.cacheKey());
}

TEST(TrayIconTest, OnlyTheFirstShowOnceBalloonCounts) {
    struct Call {
        int seconds;
        bool showOnce;
        int onceCountAfter;
    };
    const Call calls[] = {
        {0, false, 0},       {5, true, 1},       {5, true, 1},  {0, false, 1},
        {INT_MAX, false, 1}, {2147484, true, 1}, {-1, true, 1},
    };
    TrayIcon tray;
    tray.setInTray(true);
    for (const Call& call : calls) {
        tray.showBalloon("text", "Tallowick", call.seconds, call.showOnce);
        // The count is read through testSeam; after the first show-once balloon neither later
        // show-once calls nor plain ones, of any duration, raise it.
        EXPECT_EQ(tray.testSeam().onceCount, call.onceCountAfter)
            << call.seconds << " " << call.showOnce;
    }
}

TEST(TrayIconTest, ClicksOnTheIconBecomeLeftAndRightClicks) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        int leftClicks;
        int rightClicks;
    };
    // Trigger and DoubleClick are both left clicks, Context a right click; middle and unknown
    // activations emit neither signal.
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, 1, 0},     {QSystemTrayIcon::Context, 0, 1},
        {QSystemTrayIcon::DoubleClick, 1, 0}, {QSystemTrayIcon::MiddleClick, 0, 0},
        {QSystemTrayIcon::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        TrayIcon tray;
        tray.setInTray(true);
        QSignalSpy left(&tray, &TrayIcon::leftClicked);
        QSignalSpy right(&tray, &TrayIcon::rightClicked);
        Q_EMIT TrayIconOf(tray)->activated(c.reason);
        EXPECT_EQ(left.count(), c.leftClicks) << c.reason;
        EXPECT_EQ(right.count(), c.rightClicks) << c.reason;
    }
}

TEST(TrayIconTest, MenuCommandsAndBalloonClicksAreSignalled) {
    TrayIcon tray;
    QSignalSpy openWindow(&tray, &TrayIcon::openWindowRequested);
    QSignalSpy backupNow(&tray, &TrayIcon::backupNowRequested);
    QSignalSpy autoBackupSwitch(&tray, &TrayIcon::autoBackupSwitchRequested);
    QSignalSpy watchChanges(&tray, &TrayIcon::watchChangesRequested);
    QSignalSpy exit(&tray, &TrayIcon::exitRequested);
    QSignalSpy messageClicked(&tray, &TrayIcon::messageClicked);
    // Put in the tray before the menu check below, since the QSystemTrayIcon it reads exists only
    // once the tray is shown.
    tray.setInTray(true);
    const QString watchCaption = "Also back up a file shortly after it changes";
    const QList<std::pair<QString, QSignalSpy*>> commands = {
        {"Open Tallowick", &openWindow},
        {"Backup Now", &backupNow},
        {"Turn On Auto Backup", &autoBackupSwitch},
        {watchCaption, &watchChanges},
        {"Exit", &exit}};

    ASSERT_EQ(TrayIconOf(tray)->contextMenu(), tray.contextMenu());
    QStringList captions;
    for (QAction* action : tray.contextMenu()->actions()) {
        if (!action->isSeparator())
            captions << action->text();
    }
    // Exit stays last: the end-to-end tests reach it from the bottom of the menu.
    ASSERT_EQ(captions, (QStringList{"Open Tallowick", "Backup Now", "Turn On Auto Backup",
                                     watchCaption, "Exit"}));
    // Each command must fire its own signal once, and the total over all five spies must grow by
    // exactly one per trigger.
    int triggered = 0;
    for (const auto& [caption, spy] : commands) {
        for (QAction* action : tray.contextMenu()->actions()) {
            if (action->text() == caption)
                action->trigger();
        }
        EXPECT_EQ(spy->count(), 1) << caption.toStdString();
        EXPECT_EQ(openWindow.count() + backupNow.count() + autoBackupSwitch.count() +
                      watchChanges.count() + exit.count(),
                  ++triggered); // no other
    }
    Q_EMIT TrayIconOf(tray)->messageClicked();
    EXPECT_EQ(messageClicked.count(), 1);

    tray.setAutoBackupOn(true);
    EXPECT_EQ(tray.contextMenu()->actions()[2]->text(), "Turn Off Auto Backup");

    // The watch switch asks for the state its check mark offers, and shows what is in use.
    QAction* watchSwitch = tray.contextMenu()->actions()[3];
    // Triggering the unchecked watch switch in the loop above asked for true; that request is
    // taken off the spy before the state is set.
    EXPECT_EQ(watchChanges.takeFirst(), QVariantList{true});
    // The mark follows what setWatchChangesOn says is in use, not what the last trigger asked for,
    // so the switch shows unchecked again here.
    tray.setWatchChangesOn(false);
    EXPECT_FALSE(watchSwitch->isChecked());
    watchSwitch->trigger();
    EXPECT_EQ(watchChanges.takeFirst(), QVariantList{true});
    // Once the switch shows on, a trigger asks for false, and each trigger brings one signal only.
    tray.setWatchChangesOn(true);
    watchSwitch->trigger();
    EXPECT_EQ(watchChanges.takeFirst(), QVariantList{false});
    EXPECT_TRUE(watchChanges.isEmpty());
}

namespace {
// Renders an icon at one square size into ARGB32, so two icons compare pixel by pixel whatever
// format their pixmaps come in.
QImage Pixels(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// The warning variant comes in every size of the plain icon, and the icon follows the last
// result: the tip tells the schedule and that result below the program's name.
TEST(TrayIconTest, TheIconAndTipFollowTheLastResult) {
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    EXPECT_EQ(ProgramWarningIcon().availableSizes(), sizes);
    // The warning variant must differ from the plain icon in every size it has, not only in those
    // a tray uses.
    for (const QSize& size : sizes)
        EXPECT_NE(Pixels(ProgramWarningIcon(), size.width()), Pixels(ProgramIcon(), size.width()))
            << size.width();

    TrayIcon tray;
    tray.setInTray(true);
    tray.setSchedule("Next backup at 14:05:30");
    // With no result yet, the tip has two lines: the name and the schedule.
    EXPECT_EQ(tray.toolTip(), "Tallowick\nNext backup at 14:05:30");
    struct Step {
        const char* result;
        bool problems;
    };
    const Step steps[] = {
        {"Auto Backup finished with 1 problem(s) at noon", true},
        {"Auto Backup finished with 1 problem(s) at one", true},
        {"Auto Backup Complete at two", false},
        {"Auto Backup finished with 2 problem(s) at three", true},
    };
    // Results go problem, problem, clean, problem, so the icon and showsProblems must follow each
    // latest result rather than toggle on every call; the tip gains a third line starting with
    // Last backup.
    for (const Step& step : steps) {
        tray.setLastResult(step.result, step.problems);
        EXPECT_EQ(tray.showsProblems(), step.problems) << step.result;
        const QIcon& expected = step.problems ? ProgramWarningIcon() : ProgramIcon();
        // Compares pixels at 22, not cacheKeys, since the tray's icon need only look like the
        // expected variant.
        EXPECT_EQ(Pixels(TrayIconOf(tray)->icon(), 22), Pixels(expected, 22)) << step.result;
        EXPECT_EQ(TrayIconOf(tray)->toolTip(),
                  QString("Tallowick\nNext backup at 14:05:30\nLast backup: ") + step.result);
    }
    // A new schedule line replaces the middle line and keeps the last result below it.
    tray.setSchedule("Auto backup is off");
    EXPECT_EQ(tray.toolTip(),
              "Tallowick\nAuto backup is off\nLast backup: Auto Backup finished with 2 "
              "problem(s) at three");
}
