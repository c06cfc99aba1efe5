#include "app/main_window.h"
#include "backup_list/backup_list_model.h"
#include "core/setting_keys.h"
#include "core/settings_store.h"
#include "scheduler/scheduler.h"
#include "scheduler/ui/status_frame.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

// A question to a person runs Qt's own loop until it is answered; work never waits in it, and
// what arrives meanwhile (the countdown's tick, a termination request) is handled then, safely.
TEST(OpenQuestionTest, ATickAndATerminationWhileAQuestionIsOpenAreHandledSafely) {
    TestEnvironment::resetSettings();
    const QString stored = QStringLiteral("/nowhere/a.txt;/nowhere/b.txt;");
    {
        SettingsStore store;
        store.write(Settings::Files, stored);
        store.write(Settings::OftenIndex, QStringLiteral("6")); // every 10 minutes
    }
    RecordingReporter reporter;
    MainWindow window(nullptr, &reporter); // the real Qt dialogs: the question really opens
    window.setQuitOnClose(false);
    qint64 now = 1000000;
    Scheduler& scheduler = window.testSeam().scheduler;
    scheduler.testSeam().clock = [&now] { return now; };
    window.start();
    scheduler.testSeam().displayTimer.stop();
    const auto status = [&] { return window.findChild<StatusFrame*>("Frame1")->status(); };

    bool questionOpen = false;
    QString statusAfterTick;
    bool closedWhileOpen = false;
    QTimer::singleShot(0, &window, [&] {
        questionOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        now += 3000;
        scheduler.tick();
        statusAfterTick = status();
        std::raise(SIGTERM); // arrives through the event loop the question runs
        QTimer::singleShot(200, &window, [&] {
            closedWhileOpen = !window.isVisible();
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                question->button(QMessageBox::No)->click();
        });
    });
    // "Clear History Log" asks before it deletes anything.
    QTest::mouseClick(window.findChild<QPushButton*>("PushButton12"), Qt::LeftButton);

    EXPECT_TRUE(questionOpen);
    EXPECT_EQ(statusAfterTick, "Next backup will occur in 00:09:57");
    EXPECT_TRUE(closedWhileOpen);
    EXPECT_TRUE(reporter.reports.isEmpty());
    // The close stored the list; the answer No then left it as it was.
    EXPECT_EQ(SettingsStore().read(Settings::Files), stored);
    EXPECT_EQ(window.testSeam().backupList.entries().size(), 2);
}
