#pragma once

#include <QWidget>

// The main window and the program's composition root.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Runs the start-up sequence and shows the window.
    void start();
};
