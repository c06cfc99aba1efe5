// The reference for bench/idle.sh: the least a Qt window can do that shows a countdown, one
// label whose text changes once a second, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    auto* label = new QLabel;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    int secondsLeft = 24 * 60 * 60;
    const auto show = [&] {
        label->setText(QStringLiteral("Next backup will occur in ") +
                       QTime(0, 0).addSecs(--secondsLeft).toString(QStringLiteral("hh:mm:ss")));
    };
    show();
    window.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, show);
    timer.start(1000);
    return application.exec();
}
