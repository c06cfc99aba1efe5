/*
 * Names the main window, sets its title and shows it on start.
 */
#include "Form1.h"

Form1::Form1(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tallowick"));
}

Form1::~Form1() = default;

void Form1::start()
{
    show();
}
