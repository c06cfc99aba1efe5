/*
 * Wires the backup list's buttons and view to the list model and turns each command into changes
 * of that model. Adding by dialog and loading samples run on the window's thread. Folder scans and
 * drops go to a FolderScanner: its batches are added as they arrive, and their refusals are
 * gathered per job in m_jobs until the job's finished signal shows them in one message. Only
 * folder scans mark the window busy, which blocks removing and clearing until they finish. Once
 * storeChanges is called, list changes reach the settings through a one-second timer; storeList
 * writes them at once.
 */
#include "backup_list_controller.h"

#include "backup_list/backup_list_model.h"
#include "backup_list/folder_scanner.h"
#include "backup_list/sample_files.h"
#include "backup_list_view.h"
#include "core/busy_state.h"
#include "core/dialogs.h"
#include "core/failure_locations.h"
#include "core/path_routines.h"
#include "core/product_name.h"
#include "core/settings_store.h"
#include "core/step_guard.h"
#include "core/window_services.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPixmap>

namespace {
// On Windows "*.*" matches every file; elsewhere it would hide the names without a dot.
QString allFilesFilter() {
#ifdef Q_OS_WIN
    return BackupListController::tr("All Files (*.*)");
#else
    return BackupListController::tr("All Files (*)");
#endif
}
} // namespace

BackupListController::BackupListController(const Controls& controls, BackupListModel& list,
                                           const WindowServices& services, QObject* parent)
    : QObject(parent)
    , m_view(controls.view)
    , m_list(list)
    , m_settings(services.settings)
    , m_dialogs(services.dialogs)
    , m_reporter(services.reporter)
    , m_busy(services.busy)
    , m_programFolder(services.programFolder)
    , m_scanner(new FolderScanner(this)) {
    connect(controls.addFiles, &QAbstractButton::clicked, this, &BackupListController::addFiles);
    connect(controls.addFolder, &QAbstractButton::clicked, this, &BackupListController::addFolder);
    connect(controls.clearList, &QAbstractButton::clicked, this, &BackupListController::clearList);
    connect(controls.loadSamples, &QAbstractButton::clicked, this,
            &BackupListController::loadSamples);

    m_view->setModel(&m_list);
    // drag.ico is read from the program folder. When it is missing or cannot be read, the pixmap
    // is null and the view keeps its own cursor.
    const QPixmap dragIcon(m_programFolder + separatorOf(PathStyle::Native) +
                           QStringLiteral("drag.ico"));
    if (!dragIcon.isNull())
        m_view->setDragCursor(QCursor(dragIcon));
    connect(m_view, &BackupListView::pathsDropped, this, &BackupListController::addDropped);
    connect(m_view, &BackupListView::removeSelectedRequested, this,
            &BackupListController::removeSelected);
    // Both requests are dropped when no row is selected, so receivers always get a non-empty
    // entry.
    connect(m_view, &BackupListView::versionsRequested, this, [this] {
        if (const QString entry = selectedEntry(); !entry.isEmpty())
            Q_EMIT versionsRequested(entry);
    });
    connect(m_view, &BackupListView::showBackupFolderRequested, this, [this] {
        if (const QString entry = selectedEntry(); !entry.isEmpty())
            Q_EMIT showBackupFolderRequested(entry);
    });

    // These signals are emitted on the worker's thread and arrive through queued connections, so
    // the handlers run on this object's thread in the order they were emitted.
    connect(m_scanner, &FolderScanner::pathsFound, this, &BackupListController::addFound);
    connect(m_scanner, &FolderScanner::failureFound, this,
            [this](const FailureReport& failure) { m_reporter.report(failure); });
    connect(m_scanner, &FolderScanner::finished, this, &BackupListController::finishJob);
}

void BackupListController::restoreSettings(StepGuard& guard) {
    // The file column is as wide as the list, never wider: a long path is shortened in its
    // middle, so its file name stays in view and nothing scrolls sideways.
    guard.step(130, [&] { m_view->header()->setStretchLastSection(true); });
    guard.step(132, [&] { m_view->header()->setSectionResizeMode(0, QHeaderView::Stretch); });
    QString files;
    guard.step(134, [&] { files = m_settings.read(Settings::Files); });
    // An empty stored list leaves the model as it is.
    if (!files.isEmpty())
        guard.step(136, [&] { LoadBackupList(m_list, files); });
}

void BackupListController::storeChanges() {
    // Call this once: each call adds another pair of connections. The timer starts at the first
    // change and later changes do not restart it, so a burst is written one second after its first
    // change.
    m_storeTimer.setSingleShot(true);
    m_storeTimer.setInterval(1000);
    connect(&m_storeTimer, &QTimer::timeout, this, [this] {
        StepGuard guard(FailureLocation::ListStore, m_reporter);
        storeList(guard);
    });
    connect(&m_list, &BackupListModel::listChanged, this, [this] {
        if (!m_storeTimer.isActive())
            m_storeTimer.start();
    });
}

void BackupListController::storeList(StepGuard& guard) {
    // Stopping the timer first keeps a pending write from repeating this one.
    m_storeTimer.stop();
    QString text;
    guard.step(100, [&] { text = SaveBackupList(m_list); });
    guard.step(108, [&] { m_settings.write(Settings::Files, text); });
}

BackupListController::~BackupListController() {
    // A scan still running ends with the window; the busy state goes back with it.
    for (const Job& job : std::as_const(m_jobs)) {
        // Only folder scans began the busy state. Jobs still in m_jobs end it here, so it is not
        // left on.
        if (job.endsBusy)
            m_busy.end();
    }
}

void BackupListController::addFiles() {
    StepGuard guard{FailureLocation::AddFiles, m_reporter};
    QStringList chosen;
    guard.step(100, [&] {
        chosen = m_dialogs.chooseFiles(tr("Add File(s) - Hold Ctrl to select multiple files"),
                                       allFilesFilter());
    });
    if (chosen.isEmpty())
        return;
    Refusals refused;
    guard.step(102, [&] {
        // One file is taken as the dialog gave it; several are joined to their folder, so
        // their separators are tidied.
        QStringList accepted;
        for (const QString& each : std::as_const(chosen)) {
            // NormalizeBackslashes is applied only when more than one file was chosen.
            const QString path = chosen.size() == 1 ? each : NormalizeBackslashes(each);
            if (HasBadFileName(path))
                refused.addBadName(path);
            else
                accepted.append(path);
        }
        // Names the system cannot resolve are refused before the list sees them. The rest go in
        // one call, and its refusals join the same message.
        refused.addRefusedByList(m_list.addBackupEntries(accepted));
    });
    guard.step(104, [&] { showRefusals(refused); });
}

void BackupListController::addFolder() {
    StepGuard guard{FailureLocation::AddFolder, m_reporter};
    QString extension;
    guard.step(100, [&] {
        extension = m_dialogs.askText(tr("Enter file extension to load:\r\r(* for all files, txt "
                                         "for all txt files, doc for all doc files, etc.)"),
                                      ApplicationTitle(), m_settings.read(Settings::Extension));
    });
    // An empty extension ends the command before anything is saved.
    if (extension.isEmpty())
        return;
    guard.step(102, [&] { m_settings.write(Settings::Extension, extension); });
    QString lastFolderPath;
    guard.step(104, [&] { lastFolderPath = m_settings.read(Settings::LastFolder); });
    QString chosen;
    guard.step(
        106, [&] { chosen = m_dialogs.chooseFolder(tr("Please select folder:"), lastFolderPath); });
    if (chosen.isEmpty())
        return;
    lastFolderPath = chosen;
    // Removing and clearing wait until the scan has put its last entry into the list.
    guard.step(108, [&] { m_busy.begin(); });
    guard.step(333, [&] {
        // Example: extension txt gives the pattern *.txt, and * gives *.*.
        const int job = m_scanner->scanFolder(lastFolderPath, QStringLiteral("*.") + extension);
        // endsBusy ties the busy state to this job; finishJob or the destructor ends it when the
        // job leaves m_jobs.
        m_jobs.insert(job, Job{true, {}});
    });
    // Saved while the scan already runs: the scan does not need it.
    guard.step(334, [&] { m_settings.write(Settings::LastFolder, lastFolderPath); });
}

void BackupListController::clearList() {
    StepGuard guard{FailureLocation::ClearList, m_reporter};
    // Nothing is asked while a scan runs or when the list is already empty.
    if (guard.test(100, [&] { return m_busy.isBusy() || m_list.count() == 0; }))
        return;
    // The list is stored within a second, so a click by mistake would lose it for good.
    bool yes = false;
    guard.step(101, [&] {
        const int count = m_list.count();
        // Example: with 1 entry the question is about the file; with 5 it asks to remove all 5.
        yes = m_dialogs.askYesNo(count == 1 ? tr("Remove the file from the list?")
                                            : tr("Remove all %1 files from the list?").arg(count),
                                 ApplicationTitle());
    });
    if (!yes)
        return;
    guard.step(102, [&] { m_list.clear(); });
}

void BackupListController::loadSamples() {
    StepGuard guard{FailureLocation::LoadSamples, m_reporter};
    guard.step(100, [&] { LoadSampleFiles(m_list, m_settings, m_dialogs, m_programFolder); });
}

void BackupListController::addDropped(const QStringList& paths) {
    // Drops do not mark the window busy; their Job only gathers refusals.
    m_jobs.insert(m_scanner->scanDroppedItems(paths), Job{});
}

QString BackupListController::selectedEntry() const {
    // m_view is a QPointer, so it reads as null once the view has been destroyed.
    if (!m_view)
        return {};
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    // value() gives an empty string for a row outside entries(), the same as when nothing is
    // selected.
    return selected.isEmpty() ? QString() : m_list.entries().value(selected.first().row());
}

void BackupListController::removeSelected() {
    // Ignored while busy, on an empty list or after the view is gone. Only the first selected row
    // is removed.
    if (m_busy.isBusy() || m_list.count() == 0 || !m_view)
        return;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        m_list.removeEntry(selected.first().row());
}

void BackupListController::addFound(int job, const QStringList& paths) {
    const auto refused = m_list.addBackupEntries(paths);
    // Refusals are held until finishJob, so a job shows one message rather than one per batch.
    if (!refused.isEmpty())
        m_jobs[job].refused.addRefusedByList(refused);
}

void BackupListController::finishJob(int job, const QStringList& badNames) {
    // take removes the job, so its refusals are shown only once. An unknown number gives a default
    // Job, which ends no busy state.
    Job finished = m_jobs.take(job);
    if (finished.endsBusy)
        m_busy.end();
    finished.refused.addBadNames(badNames);
    showRefusals(finished.refused);
    // scanFinished follows the message, for drops and folder scans alike.
    Q_EMIT scanFinished();
}

void BackupListController::showRefusals(const Refusals& refused) {
    if (!refused.isEmpty())
        m_dialogs.showMessage(refused.message(), ApplicationTitle());
}
