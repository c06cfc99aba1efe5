#include "scenario_support.h"
#include "support/test_environment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

namespace {
// The notifications the stand-in service was given, in order.
QList<QJsonObject> Notifications(const QString& record) {
    QList<QJsonObject> notifications;
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return notifications;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            notifications << QJsonDocument::fromJson(line).object();
    }
    return notifications;
}

int FailedRunsOf(const QString& temporaryFolder, const QString& name) {
    return static_cast<int>(
        HistoryLines(temporaryFolder).filter(name + " was not backed up at ").size());
}
} // namespace

class FailureNoticeTest : public ScreenReaderTest {
protected:
    // What the window's line below the progress bar says, as a screen reader reads it.
    QString lastResult(qint64 pid) {
        const auto tree = session.accessibleTree(pid);
        const AccessibleObject* line = tree ? tree->find("label", "Last backup") : nullptr;
        return line ? line->description : QString();
    }
    bool waitForLastResult(qint64 pid, const QString& start) {
        return WaitUntil([&] { return lastResult(pid).startsWith(start); });
    }
};

// A file that goes missing is seen on the tray icon for as long as it is missing, on the window
// after the countdown took the status line back, and in one notification however many runs
// fail; clicking it brings the window; a clean run puts the plain icon back and says so once.
TEST_F(FailureNoticeTest, AFailingBackupIsSeenUntilBackupsWorkAgain) {
    const QString record = session.root() + "/notifications.jsonl";
    ChildProcess* service = session.startNotificationService(record);
    ASSERT_TRUE(service) << session.error().toStdString();
    const QString kept = session.root() + "/work/kept.txt";
    const QString fragile = session.root() + "/work/fragile.txt";
    writeFile(kept, "kept");
    writeFile(fragile, "fragile");
    session.writeSettings("[Tallowick]\nOftenIndex=1\nInclude%20Date=Off\nFiles=\"" +
                          kept.toUtf8() + ";" + fragile.toUtf8() + ";\"\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    const auto icon = session.waitForTrayIcon(program.pid());
    ASSERT_TRUE(icon);
    ASSERT_TRUE(waitForLastResult(program.pid(), "Auto Backup Complete at "))
        << lastResult(program.pid()).toStdString();
    const auto plain = session.trayIconPixels(*icon);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->warningPixels, 0);

    ASSERT_TRUE(QFile::remove(fragile));
    ASSERT_TRUE(
        WaitUntil([&] { return FailedRunsOf(session.tempFolder(), "fragile.txt") >= 3; }, 60s));
    const auto warned = session.trayIconPixels(*icon);
    ASSERT_TRUE(warned);
    EXPECT_NE(warned->digest, plain->digest);
    EXPECT_GT(warned->warningPixels, 0);
    // The countdown goes on; the result and the icon stay.
    EXPECT_TRUE(waitForStatus(program.pid(), "Next backup will occur in ")
                    .startsWith("Next backup will occur in "));
    EXPECT_TRUE(lastResult(program.pid()).startsWith("Auto Backup finished with 1 problem(s) at "))
        << lastResult(program.pid()).toStdString();
    EXPECT_EQ(session.trayIconPixels(*icon), warned);

    ASSERT_TRUE(WaitUntil([&] { return !Notifications(record).isEmpty(); }));
    QList<QJsonObject> told = Notifications(record);
    ASSERT_EQ(told.size(), 1) << FailedRunsOf(session.tempFolder(), "fragile.txt")
                              << " failed runs";
    EXPECT_EQ(told[0].value("app_name").toString(), "Tallowick");
    EXPECT_EQ(told[0].value("summary").toString(), "Tallowick: backup problems");
    EXPECT_TRUE(told[0].value("body").toString().startsWith("fragile.txt: source file not found"))
        << told[0].value("body").toString().toStdString();

    // Clicking the notification brings the window back from the tray.
    session.minimiseWindow(*window);
    ASSERT_TRUE(session.waitForWindowState(*window, WindowState::Hidden));
    service->sendSignal(SIGUSR1);
    EXPECT_TRUE(session.waitForWindowState(*window, WindowState::Shown));

    writeFile(fragile, "back again");
    ASSERT_TRUE(waitForLastResult(program.pid(), "Auto Backup Complete at "))
        << lastResult(program.pid()).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return session.trayIconPixels(*icon) == plain; }));
    ASSERT_TRUE(WaitUntil([&] { return Notifications(record).size() >= 2; }));
    told = Notifications(record);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1].value("summary").toString(), "Tallowick: backups work again");

    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}
