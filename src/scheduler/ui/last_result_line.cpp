/*
 * Shows the last run's result as a wrapping, mouse-selectable label with a small warning sign to
 * its left. showResult sets the text and its spoken description together and shows the sign only
 * when told the run had problems; text returns what the label shows.
 */
#include "last_result_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

LastResultLine::LastResultLine(QWidget* parent)
    : QWidget(parent)
    , m_mark(new QLabel(this))
    , m_label(new QLabel(tr("No backup has run yet."), this)) {
    // The sign is sized like the style's small icons.
    const int markSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_mark->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(markSize, markSize));
    m_mark->setObjectName(QStringLiteral("LastResultSign"));
    m_mark->setAccessibleName(tr("Problems"));
    // Hidden until showResult is called with problems set.
    m_mark->hide();
    m_label->setObjectName(QStringLiteral("LastResult"));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setAccessibleName(tr("Last backup"));
    m_label->setAccessibleDescription(m_label->text());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
}

QString LastResultLine::text() const {
    return m_label->text();
}

void LastResultLine::showResult(const QString& result, bool problems) {
    m_label->setText(result);
    m_label->setAccessibleDescription(result);
    m_mark->setVisible(problems);
}
