#include "app/Form1.h"
#include "app/single_instance.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SingleInstance instance;
    const SingleInstance::Outcome outcome = instance.claim(application.arguments().mid(1));
    if (outcome != SingleInstance::Outcome::RunningCopy)
        return outcome == SingleInstance::Outcome::HandedOver ? 0 : 1;
    Form1 window;
    QObject::connect(&instance, &SingleInstance::wishReceived, &window, &Form1::restoreFromTray);
    window.start();
    return application.exec();
}
