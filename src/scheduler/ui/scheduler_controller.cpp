#include "scheduler_controller.h"

#include "core/step_guard.h"
#include "last_result_line.h"
#include "scheduler/interval_table.h"
#include "scheduler/scheduler.h"
#include "status_frame.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace {
// Choices in sight without scrolling the list, whatever the font.
constexpr int kIntervalRowsInSight = 5;
} // namespace

SchedulerController::SchedulerController(const Controls& controls, Scheduler& scheduler,
                                         QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_scheduler(scheduler) {
    connect(m_controls.autoBackupButton, &QAbstractButton::clicked, &m_scheduler,
            &Scheduler::toggleAutoBackup);
    connect(m_controls.backupNowButton, &QAbstractButton::clicked, &m_scheduler,
            &Scheduler::backupNow);
    // Keys, a click and a press dragged over the rows all change the selection; a click on
    // the chosen row chooses it again, as it always has.
    connect(m_controls.intervalList, &QTreeWidget::itemSelectionChanged, this,
            &SchedulerController::onSelectionChanged);
    connect(
        m_controls.intervalList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            if (item->isSelected())
                m_scheduler.chooseInterval(m_controls.intervalList->indexOfTopLevelItem(item) + 1);
        });

    connect(&m_scheduler, &Scheduler::intervalChanged, this, &SchedulerController::selectRow);
    connect(&m_scheduler, &Scheduler::autoBackupChanged, this, [this](bool on) {
        m_controls.autoBackupButton->setText(on ? tr("Turn Off Auto Backup")
                                                : tr("Turn On Auto Backup"));
    });
    connect(&m_scheduler, &Scheduler::statusChanged, this, &SchedulerController::showStatus);
    connect(&m_scheduler, &Scheduler::progressChanged, this, &SchedulerController::showProgress);
    connect(&m_scheduler, &Scheduler::runningChanged, m_controls.backupNowButton,
            [this](bool running) { m_controls.backupNowButton->setEnabled(!running); });
    connect(
        &m_scheduler, &Scheduler::runFinished, m_controls.statusFrame,
        [this](const RunSummary& summary) { m_controls.statusFrame->setToolTip(summary.status); });
    connect(&m_scheduler, &Scheduler::lastRunChanged, m_controls.lastResult,
            [this](const RunSummary& summary) {
                m_controls.lastResult->showResult(summary.status,
                                                  summary.verdict == RunVerdict::HadProblems);
            });
    m_controls.statusFrame->window()->installEventFilter(this);
}

void SchedulerController::restoreSettings(StepGuard& guard) {
    guard.step(148, [&] {
        m_controls.intervalList->setColumnCount(1);
        m_controls.intervalList->setHeaderLabels({tr("How often would you like to backup?")});
    });
    // As wide as the list: a choice never hides sideways.
    guard.step(150, [&] {
        m_controls.intervalList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    });
    for (int row = 1; row <= static_cast<int>(kIntervalTable.size()); ++row)
        guard.step(150 + 2 * row, [&] {
            new QTreeWidgetItem(m_controls.intervalList,
                                {QCoreApplication::translate(
                                    "IntervalTable", kIntervalTable.at(size_t(row - 1)).text)});
        });
    QTreeWidget* list = m_controls.intervalList;
    list->setMinimumHeight(list->header()->sizeHint().height() +
                           kIntervalRowsInSight * list->sizeHintForRow(0) + 2 * list->frameWidth());
    m_scheduler.restore(guard);
}

void SchedulerController::selectRow(int index) {
    QTreeWidgetItem* item = m_controls.intervalList->topLevelItem(index - 1);
    if (item == nullptr)
        return;
    const QScopedValueRollback byProgram(m_selectingByProgram, true);
    m_controls.intervalList->setCurrentItem(item);
    item->setSelected(true);
}

void SchedulerController::onSelectionChanged() {
    if (m_selectingByProgram)
        return;
    const auto selected = m_controls.intervalList->selectedItems();
    if (selected.isEmpty()) {
        // The choice survives a click on the list's empty part: its row stays selected.
        selectRow(m_scheduler.intervalIndex());
        return;
    }
    const int index = m_controls.intervalList->indexOfTopLevelItem(selected.first()) + 1;
    if (index != m_scheduler.intervalIndex())
        m_scheduler.chooseInterval(index);
}

bool SchedulerController::onScreen() const {
    const QWidget* window = m_controls.statusFrame->window();
    return window->isVisible() && !window->isMinimized();
}

void SchedulerController::showStatus() {
    const QString status = m_scheduler.status();
    // Until the schedule says something, the frame keeps its designed title.
    if (status.isNull() || !onScreen())
        return;
    m_controls.statusFrame->setStatus(status);
    // Heard with the frame's name "Status" by those who cannot see the title.
    m_controls.statusFrame->setAccessibleDescription(status);
}

void SchedulerController::showProgress() {
    // A bar of no length would show a busy animation instead of the count.
    if (m_scheduler.intervalSeconds() <= 0 || !onScreen())
        return;
    m_controls.progressBar->setMaximum(m_scheduler.intervalSeconds());
    m_controls.progressBar->setValue(m_scheduler.elapsedSeconds());
}

bool SchedulerController::eventFilter(QObject* watched, QEvent* event) {
    // Back on screen: what changed meanwhile is drawn at once.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) {
        showStatus();
        showProgress();
    }
    return QObject::eventFilter(watched, event);
}
