/*
 * Drives MessageBoxReporter through a burst of reports and checks that it shows one modal warning
 * box at a time, queues distinct reports behind it, and drops any report equal to one already
 * shown or waiting.
 */
#include "app/message_box_reporter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

TEST(MessageBoxReporterTest, ShowsOneBoxAtATimeAndDropsRepeatsThatWait) {
    QWidget owner;
    MessageBoxReporter reporter(&owner, [] { return QStringLiteral("/state/Tallowick.txt"); });
    const FailureReport tick{"in Brennock2021/08/31.Form1.Timer1 ", 104, "No backup interval"};
    const FailureReport other{"in Brennock2021/08/31.Form1.Timer1 ", 126, "Disk full"};
    for (int second = 0; second < 1000; ++second)
        reporter.report(tick);
    reporter.report(other);
    reporter.report(tick);
    // The thousand ticks and the last tick collapse into the box on screen; waiting counts that
    // box plus the queued Disk full report, so it is 2.
    EXPECT_EQ(reporter.testSeam().waiting, 2);

    QMessageBox* box = reporter.currentBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Application Error");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->text(), tick.message("/state/Tallowick.txt"));
    EXPECT_TRUE(box->isModal());

    box->button(QMessageBox::Ok)->click();
    ASSERT_NE(reporter.currentBox(), nullptr);
    EXPECT_EQ(reporter.currentBox()->text(), other.message("/state/Tallowick.txt"));
    reporter.currentBox()->button(QMessageBox::Ok)->click();
    EXPECT_EQ(reporter.testSeam().waiting, 0);
    reporter.report(tick); // once closed, the same fault is shown again
    EXPECT_EQ(reporter.testSeam().waiting, 1);
}
