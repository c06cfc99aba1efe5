#include "app/Form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    Form1 window;
    window.start();
    return application.exec();
}
