#pragma once

#include <QGroupBox>

// Frame1: a group box whose title is the status line. The countdown changes that title every
// second, and QGroupBox::setTitle repaints the whole frame with all it holds; a new status of
// the same width as the title is painted in its place, and only the title's strip is redrawn.
class StatusFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit StatusFrame(QWidget* parent = nullptr);

    QString status() const;
    void setStatus(const QString& text);

    // As wide as what the frame holds needs; a status too long for the window is cut short in
    // the middle rather than making the window wider than the screen.
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleRect() const;
    int titleWidth();
    void measureDigits();

    // Painted in place of the title, which keeps a text of the same width for the frame's
    // size; null until a status is set.
    QString m_status;
    // The title whose width was last measured, and that width.
    QString m_measuredTitle;
    int m_titleWidth = 0;
    // The font's digits are all of one width (tabular, as in most fonts), so a new count of
    // the same form needs no measuring.
    bool m_digitsOfOneWidth = false;
};
