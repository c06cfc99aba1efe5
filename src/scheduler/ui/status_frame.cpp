/*
 * Draws a group box whose title area shows a separate status string. A new status that is as wide
 * as the current title is repainted only in the title's strip, while one of another width goes
 * through setTitle. setStatus chooses between the two using a cached title width and a flag,
 * refreshed on font changes, that says whether all ten digits have one advance. paintEvent elides
 * the status to the frame's width.
 */
#include "status_frame.h"

#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace {
bool IsLatinDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether a and b differ in the digits 0 to 9 only, place by place.
bool DifferInDigitsOnly(const QString& a, const QString& b) {
    // Strings of different lengths cannot line up place by place, e.g. "9 s" against "10 s".
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && !(IsLatinDigit(a[i]) && IsLatinDigit(b[i])))
            return false;
    }
    return true;
}
} // namespace

StatusFrame::StatusFrame(QWidget* parent)
    : QGroupBox(parent) {
    measureDigits();
}

QString StatusFrame::status() const {
    // Before any status is set, the title itself stands as the status.
    return m_status.isNull() ? title() : m_status;
}

void StatusFrame::setStatus(const QString& text) {
    if (text == status())
        return;
    // Compared with the title, which sets the width, not with the last status. With even-width
    // digits, "0:59" after a title of "1:00" needs no measuring; otherwise the pixel widths
    // decide.
    const bool sameWidth = (m_digitsOfOneWidth && DifferInDigitsOnly(text, title())) ||
                           fontMetrics().horizontalAdvance(text) == titleWidth();
    m_status = text;
    if (!sameWidth) {
        // The title's strip, drawn and read out, follows the text's width.
        setTitle(text);
        return;
    }
    update(titleRect());
}

int StatusFrame::titleWidth() {
    // Measured again only when the title changes, so a status that changes every second does not
    // re-measure an unchanged title.
    if (m_measuredTitle != title()) {
        m_measuredTitle = title();
        m_titleWidth = fontMetrics().horizontalAdvance(m_measuredTitle);
    }
    return m_titleWidth;
}

void StatusFrame::measureDigits() {
    const QFontMetrics metrics = fontMetrics();
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    m_digitsOfOneWidth = true;
    for (char digit = '1'; digit <= '9'; ++digit)
        m_digitsOfOneWidth =
            m_digitsOfOneWidth && metrics.horizontalAdvance(QLatin1Char(digit)) == zero;
}

void StatusFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        measureDigits();
    QGroupBox::changeEvent(event);
}

QSize StatusFrame::minimumSizeHint() const {
    QSize hint = QGroupBox::minimumSizeHint();
    // Keeps the group box's height but takes the plain widget's width, so the title's length does
    // not set the minimum width.
    hint.setWidth(QWidget::minimumSizeHint().width());
    return hint;
}

QRect StatusFrame::titleRect() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
}

void StatusFrame::paintEvent(QPaintEvent* event) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QStyleOptionGroupBox whole;
    initStyleOption(&whole);
    const QRect frame =
        style()->subControlRect(QStyle::CC_GroupBox, &whole, QStyle::SC_GroupBoxFrame, this);
    // Cut in the middle to the frame's width, so a long status stays inside the frame.
    option.text = fontMetrics().elidedText(status(), Qt::ElideMiddle, frame.width());
    // A new count leaves the frame as it was: only the title is drawn then.
    if (titleRect().contains(event->rect()))
        option.subControls = QStyle::SC_GroupBoxLabel;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
