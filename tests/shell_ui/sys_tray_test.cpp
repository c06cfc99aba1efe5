/*
 * Checks cSysTray, which wraps a QSystemTrayIcon found among its children. It keeps the tip and
 * icon while out of the tray and shows them once put in, ignores a null icon, and counts show-once
 * balloons. It also turns icon activations into MouseUp signals, and its context menu's commands
 * and balloon clicks into its own signals. Each test builds a fresh cSysTray, so no state is
 * shared between tests.
 */
#include "shell_ui/sys_tray.h"

#include <QAction>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <climits>

namespace {
// Finds the wrapped QSystemTrayIcon as a child object; the tests dereference it even before the
// tray is put in, so it has to exist from construction.
QSystemTrayIcon* TrayIconOf(cSysTray& tray) {
    return tray.findChild<QSystemTrayIcon*>();
}
} // namespace

TEST(SysTrayTest, StartsOutOfTheTrayWithTheProgramIconAndName) {
    cSysTray tray;
    EXPECT_FALSE(tray.InTray());
    EXPECT_FALSE(TrayIconOf(tray)->isVisible());
    EXPECT_EQ(tray.TrayTip(), "Tallowick");
    // The default icon must carry both the smallest and the largest tray size, and exactly the
    // sizes ProgramIcon offers.
    const QList<QSize> sizes = tray.TrayIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)))
        << sizes.size() << " sizes";
    EXPECT_EQ(ProgramIcon().availableSizes(), sizes);
}

TEST(SysTrayTest, InTraySwitchesTheIconAndKeepsTipAndIcon) {
    cSysTray tray;
    tray.setTrayTip("before"); // stored while out of the tray, shown once in it
    tray.setInTray(true);
    EXPECT_TRUE(tray.InTray());
    EXPECT_TRUE(TrayIconOf(tray)->isVisible());
    EXPECT_EQ(TrayIconOf(tray)->toolTip(), "before");
    // Putting it in the tray a second time leaves it visible.
    tray.setInTray(true);
    EXPECT_TRUE(TrayIconOf(tray)->isVisible());

    tray.setTrayTip("after");
    EXPECT_EQ(tray.TrayTip(), "after");
    tray.setInTray(false);
    EXPECT_FALSE(tray.InTray());
    EXPECT_FALSE(TrayIconOf(tray)->isVisible());
    EXPECT_EQ(tray.TrayTip(), "after");
}

TEST(SysTrayTest, ANullIconLeavesThePresentOne) {
    cSysTray tray;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon redIcon(red);
    tray.setTrayIcon(redIcon);
    // Equal cacheKeys show the very icon set is kept, not just an equal picture; a null QIcon
    // afterwards changes neither the kept icon nor the one the tray shows.
    EXPECT_EQ(tray.TrayIcon().cacheKey(), redIcon.cacheKey());
    tray.setTrayIcon(QIcon());
    EXPECT_EQ(tray.TrayIcon().cacheKey(), redIcon.cacheKey());
    EXPECT_EQ(TrayIconOf(tray)->icon().cacheKey(), redIcon.cacheKey());
}

TEST(SysTrayTest, OnlyTheFirstShowOnceBalloonCounts) {
    struct Call {
        int seconds;
        bool showOnce;
        int onceCountAfter;
    };
    // After the first show-once balloon, no later call raises the count, whatever its duration.
    // 2147484 seconds is just over INT_MAX when counted in milliseconds, and -1 is below zero;
    // both still leave the count at 1, as plain balloons do.
    const Call calls[] = {
        {0, false, 0},       {5, true, 1},       {5, true, 1},  {0, false, 1},
        {INT_MAX, false, 1}, {2147484, true, 1}, {-1, true, 1},
    };
    cSysTray tray;
    tray.setInTray(true);
    for (const Call& call : calls) {
        tray.ShowBalloon("text", "Tallowick", call.seconds, call.showOnce);
        EXPECT_EQ(tray.onceCount(), call.onceCountAfter) << call.seconds << " " << call.showOnce;
    }
}

TEST(SysTrayTest, ClicksOnTheIconBecomeMouseUp) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        QList<QVariantList> mouseUps;
    };
    // Trigger and DoubleClick both give MouseUp(1, 0), Context gives MouseUp(2, 0); middle and
    // unknown activations give none.
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, {{1, 0}}},     {QSystemTrayIcon::Context, {{2, 0}}},
        {QSystemTrayIcon::DoubleClick, {{1, 0}}}, {QSystemTrayIcon::MiddleClick, {}},
        {QSystemTrayIcon::Unknown, {}},
    };
    for (const Case& c : cases) {
        cSysTray tray;
        tray.setInTray(true);
        QSignalSpy mouseUp(&tray, &cSysTray::MouseUp);
        // Emits the icon's activation directly, so no real click is needed to reach the tray's
        // handler.
        Q_EMIT TrayIconOf(tray)->activated(c.reason);
        EXPECT_EQ(QList<QVariantList>(mouseUp), c.mouseUps) << c.reason;
    }
}

TEST(SysTrayTest, MenuCommandsAndBalloonClicksAreSignalled) {
    cSysTray tray;
    QSignalSpy restore(&tray, &cSysTray::restoreRequested);
    QSignalSpy backupNow(&tray, &cSysTray::backupNowRequested);
    QSignalSpy autoBackupSwitch(&tray, &cSysTray::autoBackupSwitchRequested);
    QSignalSpy exit(&tray, &cSysTray::exitRequested);
    QSignalSpy messageClicked(&tray, &cSysTray::messageClicked);
    const QList<std::pair<QString, QSignalSpy*>> commands = {
        {"Restore", &restore},
        {"Backup Now", &backupNow},
        {"Turn On Auto Backup", &autoBackupSwitch},
        {"Exit", &exit}};

    // The menu the tray exposes must be the one attached to the icon, so triggering its actions is
    // what choosing them in the tray menu does.
    ASSERT_EQ(TrayIconOf(tray)->contextMenu(), tray.contextMenu());
    QStringList captions;
    for (QAction* action : tray.contextMenu()->actions()) {
        if (!action->isSeparator())
            captions << action->text();
    }
    // Exit stays last: the end-to-end tests reach it from the bottom of the menu.
    ASSERT_EQ(captions, (QStringList{"Restore", "Backup Now", "Turn On Auto Backup", "Exit"}));
    // Each trigger must fire its own signal once and raise the sum over all four spies by exactly
    // one, so no action also fires another command's signal.
    int triggered = 0;
    for (const auto& [caption, spy] : commands) {
        for (QAction* action : tray.contextMenu()->actions()) {
            if (action->text() == caption)
                action->trigger();
        }
        EXPECT_EQ(spy->count(), 1) << caption.toStdString();
        EXPECT_EQ(restore.count() + backupNow.count() + autoBackupSwitch.count() + exit.count(),
                  ++triggered); // no other
    }
    Q_EMIT TrayIconOf(tray)->messageClicked();
    EXPECT_EQ(messageClicked.count(), 1);

    // The third action's caption follows the auto backup state; actions() counts separators too,
    // so index 2 is the switch only while no separator comes before it.
    tray.setAutoBackupOn(true);
    EXPECT_EQ(tray.contextMenu()->actions()[2]->text(), "Turn Off Auto Backup");
}
