/*
 * Shows failure reports from a queue, one box at a time. report queues a new report and starts a
 * box only when the queue was empty. Each box's finished signal drops its report and shows the
 * next one.
 */
#include "message_box_reporter.h"

#include "backup/shown_reason.h"

#include <QMessageBox>

MessageBoxReporter::~MessageBoxReporter() {
    // A box still on screen is deleted with the reporter; a box that was closed has already
    // deleted itself, and the QPointer is then null.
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
    // A run's failure is worded in English for the history log; the box speaks the person's
    // language.
    FailureReport shown = m_waiting.first();
    shown.description = ShownReason(shown.description);
    m_box = new QMessageBox(QMessageBox::Warning, tr("Application Error"),
                            shown.message(m_historyLogPath()), QMessageBox::Ok, m_owner);
    m_box->setObjectName(QStringLiteral("ApplicationError"));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m_box, &QMessageBox::finished, m_box, [this] {
        m_waiting.removeFirst();
        showNext();
    });
    m_box->open();
}
