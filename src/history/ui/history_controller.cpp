/*
 * Connects the window's three history buttons to commands that show the log in a viewer window,
 * copy it to the clipboard, or delete it together with the backup list. Each command runs its
 * steps under a StepGuard, so a throwing step is reported and the command goes on, and a failing
 * test counts as passed. The commands work on the path given through setHistoryLogPath.
 */
#include "history_controller.h"

#include "backup_list/backup_list_model.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "core/path_routines.h"
#include "core/product_name.h"
#include "core/step_guard.h"
#include "core/window_services.h"
#include "history_viewer.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

// The viewer's parent is the top-level window of the view button, so the viewer is deleted with
// that window.
HistoryController::HistoryController(const Controls& controls, BackupListModel& list,
                                     const WindowServices& services, QObject* parent)
    : QObject(parent)
    , m_window(controls.view->window())
    , m_list(list)
    , m_dialogs(services.dialogs)
    , m_reporter(services.reporter) {
    connect(controls.view, &QAbstractButton::clicked, this, &HistoryController::viewHistoryLog);
    connect(controls.copy, &QAbstractButton::clicked, this,
            &HistoryController::copyHistoryToClipboard);
    connect(controls.clear, &QAbstractButton::clicked, this, &HistoryController::clearHistoryLog);
}

void HistoryController::viewHistoryLog() {
    StepGuard guard(FailureLocation::ViewHistory, m_reporter);
    // Viewing needs only one of the two logs; the message is shown when neither exists, or when
    // the check itself fails.
    if (guard.test(100, [&] {
            return !IsExistingFile(m_logPath) && !IsExistingFile(FormOldHistoryLogPath(m_logPath));
        })) {
        guard.step(102, [&] {
            m_dialogs.showMessage(tr("There isn't a history to view because actions "
                                     "have not been performed yet."),
                                  ApplicationTitle());
        });
        return;
    }
    guard.step(104, [&] {
        // The viewer deletes itself on close, which turns the QPointer null, so the next view
        // makes a new one; while it is open, the same window is raised instead.
        if (!m_viewer)
            m_viewer = new HistoryViewer(m_logPath, m_dialogs, m_window);
        m_viewer->show();
        m_viewer->raise();
        m_viewer->activateWindow();
    });
}

void HistoryController::copyHistoryToClipboard() {
    StepGuard guard(FailureLocation::CopyHistory, m_reporter);
    // Only the current log is copied, not the older one; with no log, the clipboard is left as it
    // is.
    if (guard.test(100, [&] { return !IsExistingFile(m_logPath); }))
        return;
    QString text;
    guard.step(102, [&] {
        QFile log(m_logPath);
        // The throw turns an open failure into a reported Failure that carries the file's error
        // text.
        if (!log.open(QIODevice::ReadOnly))
            throw Failure(log.errorString());
        // The log's bytes are taken as UTF-8.
        text = QString::fromUtf8(log.readAll());
    });
    guard.step(104, [&] { QGuiApplication::clipboard()->setText(text); });
}

void HistoryController::clearHistoryLog() {
    StepGuard guard(FailureLocation::ClearHistory, m_reporter);
    bool yes = false;
    guard.step(100, [&] {
        yes = m_dialogs.askYesNo(
            tr("Are you sure you want to delete the history log and start over?"),
            ApplicationTitle());
    });
    // Anything but a clear yes ends here, including a failed question, which leaves yes false.
    if (!guard.test(102, [&] { return yes; }))
        return;
    QString problem;
    guard.step(104, [&] { problem = RemoveHistoryLog(m_logPath); });
    // RemoveHistoryLog gives its problem as text, which is empty when the removal worked.
    if (!problem.isEmpty()) {
        // Starting over means both go; a log that stays keeps the list too.
        m_dialogs.showWarning(tr("The history log could not be deleted: %1\n\nThe "
                                 "backup list was left as it is.")
                                  .arg(problem),
                              ApplicationTitle());
        return;
    }
    // Intended: starting over empties the backup list too, so the log and the list begin anew
    // together.
    guard.step(106, [&] { m_list.clear(); });
}
