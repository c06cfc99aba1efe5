#include "scheduler_controller.h"

#include "backup/backup_runner.h"
#include "core/busy_state.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/settings_store.h"
#include "core/step_guard.h"
#include "interval_table.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QProgressBar>
#include <QTreeWidget>

namespace {
const QString kTurnOn = QStringLiteral("Turn On Auto Backup");
const QString kTurnOff = QStringLiteral("Turn Off Auto Backup");
const QString kRunningInBackground = QStringLiteral("Backup is running in background...");
const QString kBackingUp = QStringLiteral("Backing up files...");
constexpr int kResultDisplayMs = 5000;
} // namespace

SchedulerController::SchedulerController(const Controls& controls, BackupRunner& runner,
                                         BusyState& busy, FailureReporter& reporter,
                                         SettingsStore& settings,
                                         std::function<BackupOptions()> snapshot, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_runner(runner)
    , m_busy(busy)
    , m_reporter(reporter)
    , m_settings(settings)
    , m_snapshot(std::move(snapshot)) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SchedulerController::tick);
    connect(m_controls.switchButton, &QAbstractButton::clicked, this,
            &SchedulerController::toggleAutoBackup);
    connect(m_controls.backupNow, &QAbstractButton::clicked, this, &SchedulerController::backupNow);
    connect(m_controls.listView2, &QTreeWidget::itemClicked, this,
            &SchedulerController::onIntervalClicked);
    connect(m_controls.listView2, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The choice survives a click on the list's empty part: the last row stays selected.
        const auto selected = m_controls.listView2->selectedItems();
        if (selected.isEmpty() && m_lastIntervalRow >= 0)
            m_controls.listView2->topLevelItem(m_lastIntervalRow)->setSelected(true);
        else if (!selected.isEmpty())
            m_lastIntervalRow = m_controls.listView2->indexOfTopLevelItem(selected.first());
    });
    connect(&m_runner, &BackupRunner::progress, this,
            [this](int entry, int count, const QString&, qint64) { onRunProgress(entry, count); });
    connect(&m_runner, &BackupRunner::finished, this, &SchedulerController::onRunFinished);
    connect(&m_runner, &BackupRunner::failureReported, this,
            [this](const FailureReport& report) { m_reporter.report(report); });
}

void SchedulerController::addIntervalColumn() {
    m_controls.listView2->setColumnCount(1);
    m_controls.listView2->setHeaderLabels({QStringLiteral("How often would you like to backup?")});
}

void SchedulerController::addIntervalRow(int index) {
    const IntervalRow& row = kIntervalTable.at(static_cast<size_t>(index - 1));
    new QTreeWidgetItem(m_controls.listView2, {QString::fromLatin1(row.text)});
}

void SchedulerController::selectIntervalRow(int index) {
    QTreeWidgetItem* item = m_controls.listView2->topLevelItem(index - 1);
    if (item == nullptr)
        throw Failure(QStringLiteral("Invalid interval index %1: there is no such row").arg(index));
    m_controls.listView2->setCurrentItem(item);
    item->setSelected(true);
}

void SchedulerController::setAutoBackup(bool on) {
    if (on) {
        m_controls.switchButton->setText(kTurnOff);
        m_timer.start();
    } else {
        m_controls.switchButton->setText(kTurnOn);
        setStatus(QStringLiteral("Auto Backup is Turned Off."));
        m_timer.stop();
    }
}

QString SchedulerController::status() const {
    return m_controls.frame1->title();
}

void SchedulerController::setStatus(const QString& text) {
    m_controls.frame1->setTitle(text);
    // Heard with the frame's name "Status" by those who cannot see the title.
    m_controls.frame1->setAccessibleDescription(text);
}

int SchedulerController::selectedIntervalSeconds() const {
    const auto selected = m_controls.listView2->selectedItems();
    if (selected.isEmpty())
        throw Failure(QStringLiteral("No backup interval is selected"));
    return IntervalSeconds(selected.first()->text(0));
}

void SchedulerController::onIntervalClicked() {
    const auto selected = m_controls.listView2->selectedItems();
    if (selected.isEmpty())
        return;
    const int index = m_controls.listView2->indexOfTopLevelItem(selected.first()) + 1;
    try {
        m_settings.write(QStringLiteral("OftenIndex"), QString::number(index));
    } catch (const Failure& failure) {
        m_reporter.report({FailureLocation::IntervalChoice, 100, failure.description()});
    }
    m_countdown.setIntervalTotal(IntervalSeconds(selected.first()->text(0)));
    m_countdown.restart();
}

void SchedulerController::tick() {
    StepGuard guard(FailureLocation::CountdownTick, m_reporter);
    int seconds = 0;
    guard.step(104, [&] { seconds = selectedIntervalSeconds(); });
    Countdown::Tick tick;
    guard.step(106, [&] { tick = m_countdown.tick(seconds); });
    // Drawing the count every second is nearly all the program does while it waits; a window
    // that is minimised or in the tray shows nothing, and the next tick after it comes back
    // brings the count up to date.
    const QWidget* window = m_controls.frame1->window();
    const bool onScreen = window->isVisible() && !window->isMinimized();
    if (onScreen) {
        guard.step(108, [&] { m_controls.progressBar1->setMaximum(tick.intervalTotal); });
        if (guard.test(110, [&] { return tick.showProgress; }))
            guard.step(112, [&] { m_controls.progressBar1->setValue(tick.elapsed); });
    }
    // While a scheduled run works, the status line follows the run, not the count.
    if (onScreen && m_runKind != RunKind::Scheduled)
        guard.step(114, [&] { setStatus(tick.status); });
    if (!guard.test(118, [&] { return tick.runDue; }))
        return;
    guard.step(122, [&] { setStatus(kRunningInBackground); });
    guard.step(126, [&] {
        QString refusal;
        if (!startRun(RunKind::Scheduled, &refusal)) {
            setStatus(QStringLiteral("Scheduled backup skipped: %1").arg(refusal));
            m_countdown.restart();
        }
    });
}

void SchedulerController::toggleAutoBackup() {
    StepGuard guard(FailureLocation::AutoBackupSwitch, m_reporter);
    if (guard.test(100, [&] { return m_controls.switchButton->text() == kTurnOn; })) {
        guard.step(102, [&] { m_controls.switchButton->setText(kTurnOff); });
        guard.step(104, [&] { m_countdown.restart(); });
        guard.step(106, [&] { m_timer.start(); });
        guard.step(
            108, [&] { m_settings.write(QStringLiteral("StartStopState"), QStringLiteral("On")); });
    } else if (guard.test(110, [&] { return m_controls.switchButton->text() == kTurnOff; })) {
        guard.step(112, [&] { m_controls.switchButton->setText(kTurnOn); });
        guard.step(114, [&] { m_timer.stop(); });
        guard.step(116, [&] {
            m_settings.write(QStringLiteral("StartStopState"), QStringLiteral("Off"));
        });
    }
}

void SchedulerController::backupNow() {
    StepGuard guard(FailureLocation::BackupNow, m_reporter);
    guard.step(100, [&] { m_statusBeforeManualRun = status(); });
    guard.step(102, [&] { setStatus(kBackingUp); });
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

bool SchedulerController::startRun(RunKind kind, QString* refusal) {
    if (!m_runner.start(m_snapshot(), refusal))
        return false;
    m_runKind = kind;
    m_controls.backupNow->setEnabled(false);
    return true;
}

void SchedulerController::onRunProgress(int entry, int count) {
    if (m_runKind == RunKind::None || count <= 1)
        return;
    const QString& running = m_runKind == RunKind::Scheduled ? kRunningInBackground : kBackingUp;
    setStatus(QStringLiteral("%1 %2 of %3").arg(running).arg(entry).arg(count));
}

void SchedulerController::onRunFinished(const RunSummary& summary) {
    const RunKind kind = m_runKind;
    m_runKind = RunKind::None;
    m_controls.backupNow->setEnabled(true);
    m_controls.frame1->setToolTip(summary.status);
    if (kind == RunKind::Manual) {
        finishManualRun(summary);
        return;
    }
    StepGuard guard(FailureLocation::CountdownTick, m_reporter);
    guard.step(128, [&] { setStatus(summary.status); });
    guard.step(134, [&] { m_countdown.restart(); });
}

void SchedulerController::finishManualRun(const RunSummary& summary) {
    StepGuard guard(FailureLocation::BackupNow, m_reporter);
    guard.step(106, [&] { setStatus(summary.status); });
    guard.step(108, [&] { m_busy.end(); });
    guard.step(110, [&] {
        m_controls.progressBar1->setValue(0);
        m_controls.progressBar1->setFormat(QStringLiteral("Progress Bar"));
    });
    guard.step(112, [&] {
        // The result stays for five seconds (ticks may replace it sooner), then the status
        // line shows what it showed before the click.
        QTimer::singleShot(kResultDisplayMs, this, [this] {
            StepGuard later(FailureLocation::BackupNow, m_reporter);
            later.step(114, [&] { setStatus(m_statusBeforeManualRun); });
        });
    });
}

void SchedulerController::stopForClose() {
    m_timer.stop();
    if (m_runner.isRunning())
        m_runner.requestStop();
}
