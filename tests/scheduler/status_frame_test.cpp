#include "scheduler/ui/status_frame.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// Counts the paint events its widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The frame as the window holds it: the status as its title, a progress bar and a line
// below.
struct Frame {
    explicit Frame(QGroupBox* box)
        : box(box) {
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(new QProgressBar);
        layout->addWidget(new QLabel(QStringLiteral("Auto Backup Complete at 08:00:00")));
        box->resize(600, 120);
        box->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
    }
    // What was painted on the screen, as it was painted.
    QImage picture() const { return box->screen()->grabWindow(box->winId()).toImage(); }
    QGroupBox* box;
};
} // namespace

// A tick's new count is drawn as QGroupBox would draw that title, and nothing else in the
// frame is painted again; a status of another width resizes the title as QGroupBox does.
TEST(StatusFrameTest, ACountOfTheSameWidthRepaintsOnlyTheTitle) {
    StatusFrame frame;
    frame.setStatus(QStringLiteral("Next backup will occur in 00:00:12"));
    Frame shown(&frame);
    QGroupBox reference;
    Frame drawn(&reference);
    PaintCounter progressPaints(frame.findChild<QProgressBar*>());
    PaintCounter linePaints(frame.findChild<QLabel*>());

    for (const QString& text : {QStringLiteral("Next backup will occur in 00:00:11"),
                                QStringLiteral("Next backup will occur in 00:00:10")}) {
        frame.setStatus(text);
        reference.setTitle(text);
        QTest::qWait(50);
        EXPECT_EQ(progressPaints.count, 0);
        EXPECT_EQ(linePaints.count, 0);
        EXPECT_EQ(frame.status(), text);
        EXPECT_TRUE(shown.picture() == drawn.picture()) << text.toStdString();
    }

    const QString longer =
        QStringLiteral("Auto Backup finished with 2 problem(s) at 08:00:00 - see the history log");
    frame.setStatus(longer);
    reference.setTitle(longer);
    QTest::qWait(50);
    EXPECT_EQ(frame.status(), longer);
    EXPECT_TRUE(shown.picture() == drawn.picture());
}

// A status longer than the window is wide is cut short where it is painted; the window does
// not grow for it.
TEST(StatusFrameTest, ALongStatusDoesNotWidenTheFrame) {
    StatusFrame frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->addWidget(new QProgressBar);
    frame.setStatus(QStringLiteral("Auto Backup is Turned Off."));
    const QSize before = frame.minimumSizeHint();
    const QString longStatus =
        QStringLiteral("Auto Backup finished with 2 problem(s) at 08:00:00 - the history log "
                       "could not be written: ") +
        QString(300, u'x');
    frame.setStatus(longStatus);
    EXPECT_EQ(frame.minimumSizeHint(), before);
    EXPECT_EQ(frame.status(), longStatus); // what a screen reader reads stays whole
}
