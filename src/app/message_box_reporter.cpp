#include "message_box_reporter.h"

#include <QMessageBox>

MessageBoxReporter::~MessageBoxReporter() {
    delete m_box;
}

void MessageBoxReporter::report(const FailureReport& failure) {
    if (m_waiting.contains(failure))
        return;
    m_waiting.append(failure);
    if (m_waiting.size() == 1)
        showNext();
}

void MessageBoxReporter::showNext() {
    if (m_waiting.isEmpty())
        return;
    m_box =
        new QMessageBox(QMessageBox::Warning, tr("Application Error"),
                        m_waiting.first().message(m_historyLogPath()), QMessageBox::Ok, m_owner);
    m_box->setObjectName(QStringLiteral("ApplicationError"));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m_box, &QMessageBox::finished, m_box, [this] {
        m_waiting.removeFirst();
        showNext();
    });
    m_box->open();
}
