#include "main_window.h"

#include "ui_main_window.h"

#include "app/copy_limit_choices.h"
#include "app/message_box_reporter.h"
#include "app/option_switches.h"
#include "app/qt_dialogs.h"
#include "app/termination_signals.h"
#include "backup/backup_runner.h"
#include "backup/shown_reason.h"
#include "backup/ui/versions_window.h"
#include "backup/work_folder.h"
#include "backup_list/backup_list_model.h"
#include "backup_list/sample_files.h"
#include "backup_list/ui/backup_list_controller.h"
#include "core/busy_state.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "core/platform.h"
#include "core/product_name.h"
#include "core/run_environment.h"
#include "core/settings_store.h"
#include "core/step_guard.h"
#include "core/window_services.h"
#include "history/ui/history_controller.h"
#include "options/stored_options.h"
#include "scheduler/scheduler.h"
#include "scheduler/ui/scheduler_controller.h"
#include "shell_ui/ui/backup_folder_field.h"
#include "shell_ui/ui/chrome_controller.h"
#include "shell_ui/ui/failure_notices.h"
#include "shell_ui/ui/tray_icon.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
// How long a close waits for a run to reach a safe point before it ends the process anyway.
constexpr int kCloseWaitMs = 5000;

} // namespace

MainWindow::MainWindow(Dialogs* dialogs, FailureReporter* reporter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , m_ownDialogs(dialogs ? nullptr : std::make_unique<QtDialogs>(this))
    , m_ownReporter(reporter ? nullptr
                             : std::make_unique<MessageBoxReporter>(
                                   this, [this] { return m_environment.historyLogPath; }))
    , m_dialogs(dialogs ? *dialogs : *m_ownDialogs)
    , m_reporter(reporter ? *reporter : *m_ownReporter)
    , m_settings(std::make_unique<SettingsStore>())
    , m_options(new StoredOptions(*m_settings, this))
    , m_busy(new BusyState(this))
    , m_list(new BackupListModel(this))
    , m_runner(new BackupRunner(this))
    , m_tray(new TrayIcon(this)) {
    ui->setupUi(this);
    // Docks and Wayland desktops match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quennel.Tallowick"));
#ifndef Q_OS_WIN
    ui->startAtLogOnSwitch->setText(tr("Load this software on startup"));
#endif
    // Hidden in the tray, the window is still the program: closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    connect(m_busy, &BusyState::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    const WindowServices services{*m_settings, m_dialogs, m_reporter, *m_busy, ProgramFolder()};
    m_switches =
        new OptionSwitches({ui->fixedFolderChoice, ui->fileFolderChoice, ui->zipSwitch,
                            ui->newFileChoice, ui->overwriteChoice, ui->stampSwitch,
                            ui->startAtLogOnSwitch, ui->startInTraySwitch, ui->watchChangesSwitch},
                           *m_options, services, this);
    m_limitChoices = new CopyLimitChoices(
        {ui->copyLimits, ui->keepCopiesSwitch, ui->keepCopiesCount, ui->keepDaysSwitch,
         ui->keepDaysCount, ui->copyLimitsNote},
        *m_options, m_reporter, m_dialogs, [this] { return runOptions(); }, this);
    m_folderField =
        new BackupFolderField({ui->backupFolderText, ui->browseFolderButton, ui->viewFolderButton},
                              *m_options, services, this);
    m_scheduler = new Scheduler(
        *m_runner, *m_options, *m_busy, m_reporter, [this] { return runOptions(); }, this);
    m_scheduleControls =
        new SchedulerController({ui->intervalList, ui->autoBackupButton, ui->backupNowButton,
                                 ui->statusFrame, ui->progressBar, ui->lastResultLine},
                                *m_scheduler, this);
    // The watch on changed files follows every change of the list at once.
    connect(m_list, &BackupListModel::listChanged, m_scheduler,
            [this] { m_scheduler->setListedFiles(m_list->entries()); });
    m_history = new HistoryController(
        {ui->viewHistoryButton, ui->copyHistoryButton, ui->clearHistoryButton}, *m_list, services,
        this);
    m_chrome = new ChromeController({this, ui->helpButton}, services, this);
    m_listController =
        new BackupListController({ui->backupList, ui->addFilesButton, ui->addFolderButton,
                                  ui->clearListButton, ui->loadSamplesButton},
                                 *m_list, services, this);

    connect(m_listController, &BackupListController::versionsRequested, this,
            &MainWindow::showVersions);
    connect(m_listController, &BackupListController::showBackupFolderRequested, this,
            &MainWindow::showBackupFolderOf);

    // The window first: a tray host that hangs on the session bus would hold it back.
    m_tray->holdBackUntilPainted(*this);
    connect(m_tray, &TrayIcon::leftClicked, this, [this] {
        if (isHidden() || isMinimized())
            restoreFromTray();
    });
    connect(m_tray, &TrayIcon::openWindowRequested, this, &MainWindow::restoreFromTray);
    connect(m_tray, &TrayIcon::backupNowRequested, m_scheduler, &Scheduler::backupNow);
    connect(m_tray, &TrayIcon::autoBackupSwitchRequested, m_scheduler,
            &Scheduler::toggleAutoBackup);
    connect(m_scheduler, &Scheduler::autoBackupChanged, m_tray, &TrayIcon::setAutoBackupOn);
    connect(m_tray, &TrayIcon::watchChangesRequested, m_switches,
            &OptionSwitches::switchWatchChanges);
    connect(m_options, &StoredOptions::watchChangesChanged, m_tray, &TrayIcon::setWatchChangesOn);
    connect(m_tray, &TrayIcon::exitRequested, this, &QWidget::close);
    connect(m_scheduler, &Scheduler::scheduleChanged, m_tray, &TrayIcon::setSchedule);

    // Results reach the list's marks, the tray and the desktop's notifications.
    connect(m_runner, &BackupRunner::entryFinished, m_list, [this](const EntryResult& result) {
        m_list->setBackupResult(result.source, result.ok ? QString() : ShownReason(result.reason));
    });
    connect(new FailureNotices(*m_runner, *m_tray, this), &FailureNotices::showWindowRequested,
            this, &MainWindow::restoreFromTray);

    // A termination request or the end of the desktop session closes the window as its
    // close box would.
    connect(new TerminationSignals(this), &TerminationSignals::terminationRequested, this,
            &QWidget::close);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        StepGuard guard(FailureLocation::Closing, m_reporter);
        m_listController->storeList(guard);
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_closing)
            close();
    });
}

MainWindow::~MainWindow() = default;

MainWindow::TestSeam MainWindow::testSeam() {
    return {*m_list, *m_scheduler, *m_history, *m_tray, *m_runner};
}

void MainWindow::start() {
    restoreSettings();
    // From here on, not while start-up loads it.
    m_listController->storeChanges();
    fitToScreen();
    // Straight into the tray: a window shown minimised first would flash on the task bar.
    if (!m_options->startInTray())
        show();
    else if (!hideInTray())
        showMinimized();
}

void MainWindow::restoreSettings() {
    if (const QString problem = m_settings->startUpProblem(); !problem.isEmpty())
        m_dialogs.showWarning(problem, ApplicationTitle());
    // Reads only; each control reports the stored value it cannot use at its own step.
    m_options->loadStoredValues();
    StepGuard guard(FailureLocation::StartUp, m_reporter);
    guard.step(100, [&] { m_chrome->applySkin(); });
    guard.step(104, [&] { m_switches->setFormLoading(true); });
    guard.step(106, [&] {
        setWindowTitle(kProductName);
        setWindowIcon(ProgramIcon());
        SetApplicationTitle();
    });
    // Both of these report as step 108, as they always have: support's records know them so.
    guard.step(108, [&] { visitHomePageNowAndThen(); });
    guard.step(108, [&] {
        if (m_settings->read(Settings::Snapshot).isEmpty())
            RecordSampleFiles(ProgramFolder(), *m_settings);
    });
    guard.step(126, [&] { m_chrome->loadHandPointer(); });
    m_listController->restoreSettings(guard);
    m_folderField->restoreSettings(guard);
    m_scheduleControls->restoreSettings(guard);

    guard.step(202, [&] { m_tray->setToolTip(kProductName); });
    guard.step(204, [&] { m_tray->setInTray(true); });

    m_switches->restoreSettings(guard);
    m_limitChoices->restoreSettings(guard);
    m_tray->setWatchChangesOn(m_options->watchChanges());

    guard.step(234, [&] {
        m_environment = ResolveRunEnvironment();
        if (!m_environment.problem.isEmpty())
            showTemporaryFolderProblem(m_environment.problem);
        m_history->setHistoryLogPath(m_environment.historyLogPath);
    });
    guard.step(236, [&] { m_switches->setFormLoading(false); });
}

QSize MainWindow::roomOnScreen() const {
    // The window manager's frame is not known before the window is shown: a tenth of the
    // height is left for its title bar and the desktop's panels, a line for its borders.
    const QSize available = screen()->availableSize();
    return {available.width() - fontMetrics().height(), available.height() * 9 / 10};
}

void MainWindow::fitToScreen() {
    // The options take what their texts need; they scroll, never sideways, only when folded
    // open on a small screen.
    ui->optionsScroll->setMinimumSize(ui->optionsPanel->minimumSizeHint());
    // On a narrow screen side-by-side parts stand one above the other, the options first.
    for (QBoxLayout* row : {ui->optionsRow, ui->columns}) {
        if (minimumSizeHint().width() <= roomOnScreen().width())
            break;
        row->setDirection(QBoxLayout::TopToBottom);
        ui->optionsScroll->setMinimumSize(ui->optionsPanel->minimumSizeHint());
    }
    const bool fold = minimumSizeHint().height() > roomOnScreen().height();
    ui->optionsToggle->setVisible(fold);
    if (fold) {
        ui->optionsScroll->setMinimumHeight(3 * fontMetrics().height());
        ui->optionsScroll->hide();
        connect(ui->optionsToggle, &QToolButton::toggled, this, &MainWindow::showFoldedOptions,
                Qt::UniqueConnection);
    }
    // The designed size where there is room; never larger than the screen, never smaller than
    // the texts need.
    resize(size().expandedTo(sizeHint()).boundedTo(roomOnScreen()));
}

void MainWindow::showFoldedOptions(bool shown) {
    ui->optionsToggle->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    if (shown) {
        // All the room the rest leaves them, the lists down to their least.
        const int spare =
            roomOnScreen().height() - minimumSizeHint().height() - layout()->spacing();
        ui->optionsScroll->setMinimumHeight(
            std::max(3 * fontMetrics().height(),
                     std::min(spare, ui->optionsPanel->minimumSizeHint().height())));
    }
    ui->optionsScroll->setVisible(shown);
    if (shown)
        resize(width(), std::min(sizeHint().height(), roomOnScreen().height()));
}

BackupOptions MainWindow::runOptions() const {
    BackupOptions options = m_options->runOptions();
    options.entries = m_list->entries();
    options.temporaryFolder = m_environment.temporaryFolder;
    options.programFolder = m_environment.programFolder;
    options.historyLogPath = m_environment.historyLogPath;
    options.locale = QLocale(); // the system's, unless the program chose another
    return options;
}

void MainWindow::showVersions(const QString& entry) {
    QPointer<VersionsWindow>& window = m_versionWindows[entry];
    if (!window) {
        window = new VersionsWindow(
            entry, [this] { return runOptions(); }, *m_runner, m_dialogs, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::showBackupFolderOf(const QString& entry) {
    const BackupOptions options = runOptions();
    const QString folder =
        options.usesFixedFolder() ? options.destinationFolder : QFileInfo(entry).absolutePath();
    if (folder.trimmed().isEmpty()) {
        m_dialogs.showMessage(tr("No backup folder is chosen."), ApplicationTitle());
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        m_dialogs.showMessage(
            tr("The backup folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)),
            ApplicationTitle());
        return;
    }
    m_dialogs.openInDesktop(
        folder, tr("No application opens the folder %1.").arg(QDir::toNativeSeparators(folder)));
}

void MainWindow::showTemporaryFolderProblem(const QString& problem) {
    m_dialogs.showWarning(
        tr("%1\n\nZip backups and the history log are off until this is mended.").arg(problem),
        ApplicationTitle());
    m_scheduler->setStatus(tr("No temporary folder: zip backups and the history log are off."));
}

void MainWindow::visitHomePageNowAndThen() {
    const QString homePage = QStringLiteral(TALLOWICK_HOME_PAGE);
    QRandomGenerator generator(
        static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    const int draw = generator.bounded(1, 101);
    if (draw == 7 && !homePage.isEmpty())
        m_dialogs.openAddress(homePage);
}

void MainWindow::restoreFromTray() {
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        hideToTrayOnFirstMinimise();
}

void MainWindow::hideToTrayOnFirstMinimise() {
    if (!isMinimized() || m_hiddenToTray || !hideInTray())
        return;
    QTimer::singleShot(0, this, [this] {
        // On X11 taking the minimised state off a hidden window maps it again: order matters.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    });
}

bool MainWindow::hideInTray() {
    // Without a tray a hidden window could never come back: it stays where it is then.
    if (!m_tray->isInTray() || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_hiddenToTray = true;
    m_tray->showBalloon(tr("has been minimized to the system tray.\r\nClick on the blue 'Q' icon "
                           "(Q for Quennel) to bring the software back."),
                        kProductName, 5, true);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        storeBeforeClose();
    }
    if (m_runner->isRunning() && !m_closed) {
        // Let the run reach a safe point first; never wait longer than a few seconds.
        event->ignore();
        connect(m_runner, &BackupRunner::finished, this, &QWidget::close, Qt::UniqueConnection);
        QTimer::singleShot(kCloseWaitMs, this, [this] {
            m_closed = true;
            close();
        });
        return;
    }
    m_closed = true;
    CleanUpWorkFolder(m_environment.temporaryFolder);
    event->accept();
    if (m_quitOnClose)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void MainWindow::storeBeforeClose() {
    StepGuard guard(FailureLocation::Closing, m_reporter);
    m_listController->storeList(guard);
    guard.step(110, [&] { m_scheduler->stopForClose(); });
    guard.step(112, [&] { m_tray->setInTray(false); });
}
