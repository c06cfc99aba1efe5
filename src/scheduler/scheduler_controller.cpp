/*
 * Drives auto backup in the window: builds the interval list at start-up, keeps a countdown on a
 * clock that counts suspend, ticks it once a second, and starts scheduled or Backup Now runs
 * through the shared BackupRunner. m_runKind, m_autoBackupOn and m_intervalIndex are shared by
 * tick, startRun and onRunFinished, and decide what the status line says. A scheduled run goes
 * tick, then startRun, then the runner's finished signal, then onRunFinished, which restarts the
 * count. Backup Now begins the busy state, starts a run, and finishManualRun ends the busy state
 * once the run ends or is refused. While the backup folder is absent, BackupFolderWait holds the
 * schedule, and its folderBack signal starts the run.
 */
#include "scheduler_controller.h"

#include "backup/backup_runner.h"
#include "backup_folder_wait.h"
#include "boot_clock.h"
#include "core/busy_state.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/step_guard.h"
#include "interval_table.h"
#include "options/stored_options.h"
#include "status_frame.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTreeWidget>

namespace {
QString turnOnText() {
    return SchedulerController::tr("Turn On Auto Backup");
}
QString turnOffText() {
    return SchedulerController::tr("Turn Off Auto Backup");
}
QString turnedOffText() {
    return SchedulerController::tr("Auto Backup is Turned Off.");
}
QString runningInBackgroundText() {
    return SchedulerController::tr("Backup is running in background...");
}
QString backingUpText() {
    return SchedulerController::tr("Backing up files...");
}
QString autoBackupOffText() {
    return SchedulerController::tr("Auto backup is off");
}
QString noResultYetText() {
    return SchedulerController::tr("No backup has run yet.");
}
// How long a finished run's status stays on the status line before m_resultTimer replaces it with
// currentStatus().
constexpr int kResultDisplayMs = 5000;
// 7000 twips at 15 twips a pixel.
constexpr int kIntervalColumnWidth = 7000 / 15;

// The schedule in wall-clock time, for those who look at the tray rather than the window.
QString NextBackupLine(int seconds) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next = now.addSecs(seconds);
    const QString time = next.toString(QStringLiteral("HH:mm:ss"));
    // Shows the date only when the next run falls on another day: at 23:59:00 with 120 seconds
    // left, the next run is at 00:01:00 tomorrow, so the "on %1 at %2" form is used.
    if (next.date() == now.date())
        return SchedulerController::tr("Next backup at %1").arg(time);
    return SchedulerController::tr("Next backup on %1 at %2")
        .arg(QLocale().toString(next.date(), QLocale::ShortFormat), time);
}
} // namespace

// Members start in declaration order, so m_snapshot already holds the moved-in function when it is
// handed to BackupFolderWait. Both labels are children of the status frame, so Qt deletes them
// with it.
SchedulerController::SchedulerController(const Controls& controls, BackupRunner& runner,
                                         BusyState& busy, FailureReporter& reporter,
                                         StoredOptions& options,
                                         std::function<BackupOptions()> snapshot, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_runner(runner)
    , m_busy(busy)
    , m_reporter(reporter)
    , m_options(options)
    , m_snapshot(std::move(snapshot))
    , m_clock(BootClockMilliseconds)
    , m_folderWait(new BackupFolderWait(options, m_snapshot, this))
    , m_resultMark(new QLabel(m_controls.statusFrame))
    , m_resultLabel(new QLabel(noResultYetText(), m_controls.statusFrame)) {
    // Below the progress bar, inside the frame: a warning sign while the result had problems,
    // and the result's own words.
    const int markSize = m_resultMark->style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_resultMark->setPixmap(m_resultMark->style()
                                ->standardIcon(QStyle::SP_MessageBoxWarning)
                                .pixmap(markSize, markSize));
    m_resultMark->setObjectName(QStringLiteral("LastResultSign"));
    m_resultMark->setAccessibleName(tr("Problems"));
    m_resultMark->hide();
    m_resultLabel->setObjectName(QStringLiteral("LastResult"));
    m_resultLabel->setWordWrap(true);
    m_resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_resultLabel->setAccessibleName(tr("Last backup"));
    m_resultLabel->setAccessibleDescription(noResultYetText());
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(m_resultMark, 0, Qt::AlignTop);
    resultRow->addWidget(m_resultLabel, 1);
    QLayout* frameLayout = m_controls.statusFrame->layout();
    // A box layout gets the result row at its end; a grid gets it as a new bottom row spanning
    // every column.
    if (auto* box = qobject_cast<QBoxLayout*>(frameLayout))
        box->addLayout(resultRow);
    else if (auto* grid = qobject_cast<QGridLayout*>(frameLayout))
        grid->addLayout(resultRow, grid->rowCount(), 0, 1, grid->columnCount());
    else
        delete resultRow; // a frame without a layout shows the labels where they stand

    // The timer is only started in applyAutoBackup and restartCountdown, and only while auto
    // backup is on, so ticks stop with the switch.
    m_displayTimer.setInterval(1000);
    connect(&m_displayTimer, &QTimer::timeout, this, &SchedulerController::tick);
    m_resultTimer.setSingleShot(true);
    m_resultTimer.setInterval(kResultDisplayMs);
    // Runs once, five seconds after a run's end, and puts back the countdown, the wait or whatever
    // else is true at that time.
    connect(&m_resultTimer, &QTimer::timeout, this, [this] {
        StepGuard guard(FailureLocation::BackupNow, m_reporter);
        guard.step(114, [&] { setStatus(currentStatus()); });
    });
    connect(m_controls.switchButton, &QAbstractButton::clicked, this,
            &SchedulerController::toggleAutoBackup);
    connect(m_controls.backupNowButton, &QAbstractButton::clicked, this,
            &SchedulerController::backupNow);
    // Keys, a click and a press dragged over the rows all change the selection; a click on
    // the chosen row chooses it again, as it always has.
    connect(m_controls.intervalList, &QTreeWidget::itemSelectionChanged, this,
            &SchedulerController::onIntervalSelectionChanged);
    // A click on the row already chosen changes no selection, so this handler is what stores that
    // row again and restarts the count.
    connect(m_controls.intervalList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) {
                if (item->isSelected())
                    chooseInterval(m_controls.intervalList->indexOfTopLevelItem(item) + 1);
            });
    // Only the entry and count reach the status line; the text and number that come with them are
    // dropped.
    connect(&m_runner, &BackupRunner::progress, this,
            [this](int entry, int count, const QString&, qint64) { onRunProgress(entry, count); });
    connect(&m_runner, &BackupRunner::finished, this, &SchedulerController::onRunFinished);
    connect(m_folderWait, &BackupFolderWait::folderBack, this,
            &SchedulerController::onBackupFolderBack);
    // Runner failures go to the same reporter as this controller's own steps.
    connect(&m_runner, &BackupRunner::failureReported, this,
            [this](const FailureReport& report) { m_reporter.report(report); });
}

// Each step has an even number: rows go to steps 152, 154 and onward, so row 3 is step 156.
void SchedulerController::restoreSettings(StepGuard& guard) {
    guard.step(148, [&] { addIntervalColumn(); });
    guard.step(150, [&] { m_controls.intervalList->setColumnWidth(0, kIntervalColumnWidth); });
    for (int row = 1; row <= static_cast<int>(kIntervalTable.size()); ++row)
        guard.step(150 + 2 * row, [&] { addIntervalRow(row); });

    // If step 182 throws before reading the stored index, stored keeps the default, so step 184
    // still has a row to select.
    int stored = kDefaultIntervalIndex;
    guard.step(182, [&] {
        m_options.requireUsable(Settings::OftenIndex);
        stored = m_options.intervalIndex();
    });
    guard.step(184, [&] {
        try {
            selectIntervalRow(stored);
        } catch (const Failure&) {
            // Without a selected row no backup could ever run: keep the usual choice.
            selectIntervalRow(kDefaultIntervalIndex);
            // Rethrown after the default row is selected, so the guard still reports the bad
            // stored value.
            throw;
        }
    });

    // Left empty if step 186 fails. An empty optional equals neither false nor true, so both tests
    // fail and auto backup keeps its off default.
    std::optional<bool> autoBackup;
    guard.step(186, [&] { autoBackup = m_options.autoBackup(); });
    if (guard.test(188, [&] { return autoBackup == false; }))
        guard.step(190, [&] { setAutoBackup(false); });
    else if (guard.test(196, [&] { return autoBackup == true; }))
        guard.step(198, [&] { setAutoBackup(true); });
}

void SchedulerController::addIntervalColumn() {
    m_controls.intervalList->setColumnCount(1);
    m_controls.intervalList->setHeaderLabels({tr("How often would you like to backup?")});
}

void SchedulerController::addIntervalRow(int index) {
    // The index is 1-based, and at() throws for a row outside the table instead of reading past
    // it.
    const IntervalRow& row = kIntervalTable.at(static_cast<size_t>(index - 1));
    // Giving the tree widget as parent appends the item as a top-level row owned by the widget.
    new QTreeWidgetItem(m_controls.intervalList,
                        {QCoreApplication::translate("IntervalTable", row.text)});
}

// topLevelItem returns null for a row not yet added, so an index in range still throws when called
// before its row exists.
void SchedulerController::selectIntervalRow(int index) {
    QTreeWidgetItem* item =
        IsIntervalIndex(index) ? m_controls.intervalList->topLevelItem(index - 1) : nullptr;
    if (item == nullptr)
        throw Failure(tr("Invalid interval index %1: there is no such row").arg(index));
    // The flag makes onIntervalSelectionChanged ignore the signals the next two calls raise, so a
    // selection made by the program never stores anything. The rollback clears the flag on exit,
    // even if a call throws.
    const QScopedValueRollback byProgram(m_selectingByProgram, true);
    m_controls.intervalList->setCurrentItem(item);
    item->setSelected(true);
    m_intervalIndex = index;
}

// Handles every selection change made by a person.
void SchedulerController::onIntervalSelectionChanged() {
    if (m_selectingByProgram)
        return;
    const auto selected = m_controls.intervalList->selectedItems();
    if (selected.isEmpty()) {
        // The choice survives a click on the list's empty part: its row stays selected.
        if (IsIntervalIndex(m_intervalIndex))
            selectIntervalRow(m_intervalIndex);
        return;
    }
    const int index = m_controls.intervalList->indexOfTopLevelItem(selected.first()) + 1;
    // Moving back onto the chosen row stores nothing and leaves the count running.
    if (index != m_intervalIndex)
        chooseInterval(index);
}

// A storing failure is reported but the choice is kept, and the count still restarts with the new
// interval.
void SchedulerController::chooseInterval(int index) {
    m_intervalIndex = index;
    try {
        m_options.setIntervalIndex(index);
    } catch (const Failure& failure) {
        m_reporter.report({FailureLocation::IntervalChoice, 100, failure.description()});
    }
    restartCountdown();
}

void SchedulerController::restartCountdown() {
    // The count restarts from now even with auto backup off, so turning it on later starts another
    // fresh count.
    m_countdown.restart(m_clock());
    // Ticks then fall on whole seconds of the count.
    if (m_autoBackupOn) {
        m_displayTimer.start();
        if (IsIntervalIndex(m_intervalIndex))
            Q_EMIT scheduleChanged(scheduleLine());
    }
}

// A wait for the backup folder is reported first, then auto backup being off. With no row chosen,
// the line is empty.
QString SchedulerController::scheduleLine() const {
    if (m_folderWait->isWaiting())
        return m_folderWait->status();
    if (!m_autoBackupOn)
        return autoBackupOffText();
    if (!IsIntervalIndex(m_intervalIndex))
        return {};
    // With an interval of 3600 seconds and 600 elapsed, the next backup comes 3000 seconds from
    // now.
    const Countdown::Tick tick = m_countdown.tick(m_clock(), IntervalSecondsAt(m_intervalIndex));
    return NextBackupLine(tick.intervalSeconds - tick.elapsedSeconds);
}

// Only changes the switch, its caption and the timer; callers decide whether the count restarts
// and what the status line says.
void SchedulerController::applyAutoBackup(bool on) {
    m_autoBackupOn = on;
    m_controls.switchButton->setText(on ? turnOffText() : turnOnText());
    if (on) {
        m_displayTimer.start();
    } else {
        m_displayTimer.stop();
        Q_EMIT scheduleChanged(autoBackupOffText());
    }
    Q_EMIT autoBackupChanged(on);
}

// Used at start-up: the choice is not stored, and turning on starts a fresh count.
void SchedulerController::setAutoBackup(bool on) {
    applyAutoBackup(on);
    if (on)
        restartCountdown();
    else
        setStatus(turnedOffText());
}

QString SchedulerController::status() const {
    return m_controls.statusFrame->status();
}

void SchedulerController::setStatus(const QString& text) {
    m_controls.statusFrame->setStatus(text);
    // Heard with the frame's name "Status" by those who cannot see the title.
    m_controls.statusFrame->setAccessibleDescription(text);
}

QString SchedulerController::lastResult() const {
    return m_resultLabel->text();
}

// The warning sign shows only for a run that had problems; any other verdict hides it.
void SchedulerController::showLastResult(const RunSummary& summary) {
    m_resultLabel->setText(summary.status);
    m_resultLabel->setAccessibleDescription(summary.status);
    m_resultMark->setVisible(summary.verdict == RunVerdict::HadProblems);
}

// A run at work wins over everything else. With no row chosen, the status line keeps what it shows
// now.
QString SchedulerController::currentStatus() const {
    if (m_runKind == RunKind::Manual)
        return backingUpText();
    if (m_runKind == RunKind::Scheduled)
        return runningInBackgroundText();
    if (m_folderWait->isWaiting())
        return m_folderWait->status();
    if (!m_autoBackupOn)
        return turnedOffText();
    if (!IsIntervalIndex(m_intervalIndex))
        return status();
    return m_countdown.tick(m_clock(), IntervalSecondsAt(m_intervalIndex)).status;
}

// Every step runs under the countdown's failure location. A missing interval makes step 104 throw,
// and seconds then stays 0.
void SchedulerController::tick() {
    StepGuard guard(FailureLocation::CountdownTick, m_reporter);
    int seconds = 0;
    guard.step(104, [&] {
        if (!IsIntervalIndex(m_intervalIndex))
            throw Failure(tr("No backup interval is selected"));
        seconds = IntervalSecondsAt(m_intervalIndex);
    });
    Countdown::Tick tick;
    guard.step(106, [&] { tick = m_countdown.tick(m_clock(), seconds); });
    // Drawing the count every second is nearly all the program does while it waits; a window
    // that is minimised or in the tray shows nothing, and the next tick after it comes back
    // brings the count up to date.
    const QWidget* window = m_controls.statusFrame->window();
    // A hidden or minimised window skips the drawing, but the count itself is read on every tick.
    const bool onScreen = window->isVisible() && !window->isMinimized();
    if (onScreen) {
        guard.step(108, [&] { m_controls.progressBar->setMaximum(tick.intervalSeconds); });
        guard.step(112, [&] { m_controls.progressBar->setValue(tick.elapsedSeconds); });
    }
    // While a scheduled run works, the status line follows the run and its end restarts the
    // count.
    if (m_runKind == RunKind::Scheduled)
        return;
    const bool waiting = m_folderWait->isWaiting();
    if (onScreen)
        guard.step(114, [&] { setStatus(waiting ? m_folderWait->status() : tick.status); });
    // The backup folder's return starts the run then, not the count.
    if (waiting)
        return;
    // The run starts only on a tick at which the countdown says a run is due.
    if (!guard.test(118, [&] { return tick.runDue; }))
        return;
    guard.step(122, [&] { setStatus(runningInBackgroundText()); });
    guard.step(126, [&] {
        QString refusal;
        // A refused run restarts the count, so the next try comes a full interval later rather
        // than on the next tick.
        if (!startRun(RunKind::Scheduled, &refusal)) {
            setStatus(tr("Scheduled backup skipped: %1").arg(refusal));
            restartCountdown();
        }
    });
}

// Turning on restarts the count before the choice is stored; turning off ends the wait for the
// backup folder along with auto backup.
void SchedulerController::toggleAutoBackup() {
    StepGuard guard(FailureLocation::AutoBackupSwitch, m_reporter);
    if (guard.test(100, [&] { return !m_autoBackupOn; })) {
        guard.step(102, [&] { applyAutoBackup(true); });
        guard.step(104, [&] { restartCountdown(); });
        guard.step(108, [&] { m_options.setAutoBackup(true); });
    } else {
        guard.step(112, [&] {
            m_folderWait->stop();
            applyAutoBackup(false);
        });
        guard.step(114, [&] { setStatus(turnedOffText()); });
        guard.step(116, [&] { m_options.setAutoBackup(false); });
    }
}

// The window turns busy before the run is asked for. A refusal is turned into a summary holding
// the reason, so finishManualRun shows it and ends the busy state in either case.
void SchedulerController::backupNow() {
    StepGuard guard(FailureLocation::BackupNow, m_reporter);
    guard.step(102, [&] { setStatus(backingUpText()); });
    guard.step(104, [&] { m_busy.begin(); });
    guard.step(106, [&] {
        QString refusal;
        if (startRun(RunKind::Manual, &refusal))
            return;
        RunSummary refused;
        refused.status = refusal;
        finishManualRun(refused);
    });
}

// The runner refuses while another run works. Backup Now stays disabled until onRunFinished turns
// it on again.
bool SchedulerController::startRun(RunKind kind, QString* refusal) {
    if (!m_runner.start(m_snapshot(), refusal))
        return false;
    m_runKind = kind;
    m_controls.backupNowButton->setEnabled(false);
    return true;
}

void SchedulerController::onRunProgress(int entry, int count) {
    // A run of one entry shows no count. Entry 3 of 10 in a Backup Now run reads "Backing up
    // files... 3 of 10".
    if (m_runKind == RunKind::None || count <= 1)
        return;
    const QString& running =
        m_runKind == RunKind::Scheduled ? runningInBackgroundText() : backingUpText();
    setStatus(tr("%1 %2 of %3").arg(running).arg(entry).arg(count));
}

// The kind is read before it is reset, so the end can be sent to the right path.
void SchedulerController::onRunFinished(const RunSummary& summary) {
    const RunKind kind = m_runKind;
    m_runKind = RunKind::None;
    m_controls.backupNowButton->setEnabled(true);
    m_controls.statusFrame->setToolTip(summary.status);
    // The tray's line is sent again only when the run's end started or ended the wait for the
    // backup folder.
    const bool wasWaiting = m_folderWait->isWaiting();
    {
        StepGuard guard(FailureLocation::CountdownTick, m_reporter);
        guard.step(130, [&] { m_folderWait->runFinished(summary); });
    }
    if (m_folderWait->isWaiting() != wasWaiting)
        Q_EMIT scheduleChanged(scheduleLine());
    // A run that waits for its backup folder made no backup: the last result stays.
    if (summary.absentFolder.isEmpty())
        showLastResult(summary);
    // Backup Now ends here; the count goes on untouched.
    if (kind == RunKind::Manual) {
        finishManualRun(summary);
        return;
    }
    StepGuard guard(FailureLocation::CountdownTick, m_reporter);
    guard.step(128, [&] { setStatus(summary.status); });
    guard.step(134, [&] {
        restartCountdown();
        // Auto backup may have been switched off meanwhile: no tick would replace the result.
        m_resultTimer.start();
    });
}

// Started under the scheduled kind, so its end restarts the count like any scheduled run.
void SchedulerController::onBackupFolderBack() {
    // A run at work settles the wait when it ends.
    if (m_runner.isRunning())
        return;
    StepGuard guard(FailureLocation::CountdownTick, m_reporter);
    guard.step(122, [&] { setStatus(runningInBackgroundText()); });
    guard.step(126, [&] {
        QString refusal;
        if (!startRun(RunKind::Scheduled, &refusal))
            setStatus(tr("Scheduled backup skipped: %1").arg(refusal));
    });
}

// Clears the progress bar and gives it back its plain caption after the run or the refusal.
void SchedulerController::finishManualRun(const RunSummary& summary) {
    StepGuard guard(FailureLocation::BackupNow, m_reporter);
    guard.step(106, [&] { setStatus(summary.status); });
    guard.step(108, [&] { m_busy.end(); });
    guard.step(110, [&] {
        m_controls.progressBar->setValue(0);
        m_controls.progressBar->setFormat(tr("Progress Bar"));
    });
    // The result stays for five seconds (ticks may replace it sooner); then the status line
    // shows what is true then, however many clicks came meanwhile.
    guard.step(112, [&] { m_resultTimer.start(); });
}

// Timers stop first, so no tick, wait or result can start anything while a run at work is being
// stopped.
void SchedulerController::stopForClose() {
    m_displayTimer.stop();
    m_folderWait->stop();
    m_resultTimer.stop();
    if (m_runner.isRunning())
        m_runner.requestStop();
}
