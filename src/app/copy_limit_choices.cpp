/*
 * Keeps the copy-limit switches and counts in step with StoredOptions and asks before a new limit
 * that would delete copies. Each change of a control goes to propose: a choice equal to the stored
 * one settles at once, turning all limits off is stored at once, and any other choice is counted
 * on a worker thread with ForecastRemovals. counted then asks whether to delete that many copies
 * and either stores the choice or puts the stored limits back. Only one count runs at a time; a
 * choice changed meanwhile is proposed again when it ends. Changes from StoredOptions redraw the
 * controls with their signals blocked.
 */
#include "copy_limit_choices.h"

#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/failure_report.h"
#include "core/step_guard.h"
#include "options/stored_options.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>

#include <memory>

CopyLimitChoices::CopyLimitChoices(const Controls& controls, StoredOptions& options,
                                   FailureReporter& reporter, Dialogs& dialogs,
                                   std::function<BackupOptions()> runOptions, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_options(options)
    , m_reporter(reporter)
    , m_dialogs(dialogs)
    , m_runOptions(std::move(runOptions)) {
    // Counts start at 1: "no limit" is the unticked switch, never a count of 0.
    m_controls.copiesCount->setRange(1, StoredOptions::kMostCopies);
    m_controls.daysCount->setRange(1, StoredOptions::kMostDays);
    for (QCheckBox* limitSwitch : {m_controls.copiesSwitch, m_controls.daysSwitch})
        connect(limitSwitch, &QCheckBox::toggled, this, &CopyLimitChoices::propose);
    for (QSpinBox* count : {m_controls.copiesCount, m_controls.daysCount})
        connect(count, &QSpinBox::valueChanged, this, &CopyLimitChoices::propose);
    connect(&m_options, &StoredOptions::stampChanged, this, &CopyLimitChoices::showState);
    connect(&m_options, &StoredOptions::copyLimitsChanged, this, &CopyLimitChoices::showLimits);
}

CopyLimitChoices::~CopyLimitChoices() {
    // A running QThread may not be destroyed, so the destructor waits for the count first.
    if (m_counting) {
        m_counting->wait();
        delete m_counting;
    }
}

void CopyLimitChoices::restoreSettings(StepGuard& guard) {
    // A limit that cannot be read deletes nothing; each is told once.
    guard.step(238, [&] { m_options.requireUsable(Settings::KeepCopies); });
    guard.step(240, [&] { m_options.requireUsable(Settings::KeepDays); });
    // The controls show the stored limits once both have been checked.
    showLimits(m_options.copyLimits());
}

// An unticked switch gives 0 for its limit: copies ticked at 5 with days unticked gives {5, 0}.
CopyLimits CopyLimitChoices::shownLimits() const {
    return {m_controls.copiesSwitch->isChecked() ? m_controls.copiesCount->value() : 0,
            m_controls.daysSwitch->isChecked() ? m_controls.daysCount->value() : 0};
}

void CopyLimitChoices::showLimits(const CopyLimits& limits) {
    // Blocked so that setChecked and setValue do not call propose for limits that are already
    // stored.
    const QSignalBlocker copiesSwitch(m_controls.copiesSwitch);
    const QSignalBlocker copiesCount(m_controls.copiesCount);
    const QSignalBlocker daysSwitch(m_controls.daysSwitch);
    const QSignalBlocker daysCount(m_controls.daysCount);
    // Without a limit the number stays as shown, for when it is ticked again.
    m_controls.copiesSwitch->setChecked(limits.copies > 0);
    if (limits.copies > 0)
        m_controls.copiesCount->setValue(limits.copies);
    m_controls.daysSwitch->setChecked(limits.days > 0);
    if (limits.days > 0)
        m_controls.daysCount->setValue(limits.days);
    showState();
}

void CopyLimitChoices::showState() {
    // Only stamped copies are ever deleted.
    m_controls.row->setEnabled(m_options.stamp());
    m_controls.copiesCount->setEnabled(m_controls.copiesSwitch->isChecked());
    m_controls.daysCount->setEnabled(m_controls.daysSwitch->isChecked());
    // The note follows the shown limits, not the stored ones, so it changes as the person ticks.
    m_controls.note->setText(shownLimits().any()
                                 ? tr("The newest copy of each file is always kept.")
                                 : tr("Backup copies are never deleted."));
}

void CopyLimitChoices::propose() {
    showState();
    // What is shown when the count ends is counted then.
    if (m_counting)
        return;
    const CopyLimits limits = shownLimits();
    // Turning every limit off deletes nothing, so it is stored without a count or a question.
    if (limits == m_options.copyLimits()) {
        Q_EMIT choiceSettled();
    } else if (!limits.any()) {
        store(limits);
        Q_EMIT choiceSettled();
    } else {
        count(limits);
    }
}

void CopyLimitChoices::count(const CopyLimits& limits) {
    // The run's current options with only the limits replaced, so the forecast counts against the
    // real list and folders.
    BackupOptions options = m_runOptions();
    options.limits = limits;
    // Shared so the result outlives the worker and is read by the finished handler; the worker
    // writes it before finished is sent.
    auto forecast = std::make_shared<RemovalForecast>();
    m_counting = QThread::create(
        [options, forecast] { *forecast = ForecastRemovals(options, options.clock()); });
    // Queued to this object's thread; never delivered once it is gone.
    connect(m_counting, &QThread::finished, this,
            [this, limits, forecast, zipMode = options.zipMode] {
                // deleteLater, because the thread object is the sender of the signal being
                // handled.
                m_counting->deleteLater();
                m_counting = nullptr;
                counted(limits, *forecast, zipMode);
            });
    m_counting->start();
}

void CopyLimitChoices::counted(const CopyLimits& limits, const RemovalForecast& forecast,
                               bool zipMode) {
    if (shownLimits() != limits) {
        propose(); // changed while counting
        return;
    }
    // A forecast of no deletions is stored without asking; a "no" puts the stored limits back on
    // the controls.
    if (forecast.backups == 0 ||
        m_dialogs.askYesNo(question(forecast, zipMode), tr("Limits On Copies")))
        store(limits);
    else
        showLimits(m_options.copyLimits());
    Q_EMIT choiceSettled();
}

void CopyLimitChoices::store(const CopyLimits& limits) {
    try {
        m_options.setCopyLimits(limits);
    } catch (const Failure& failure) {
        // A failed store is reported, and choiceSettled is still sent after it.
        m_reporter.report({FailureLocation::CopyLimitsChoice, 100, failure.description()});
    }
}

QString CopyLimitChoices::question(const RemovalForecast& forecast, bool zipMode) const {
    // Numbers take the user's locale, so 1234 reads "1,234" in English; in zip mode only archives
    // are counted, with no file count.
    const QLocale locale;
    if (zipMode)
        return tr("The next backup deletes %1 of the backup archives there are now, to keep "
                  "within this limit. The newest archive is always kept.\n\nSet this limit?")
            .arg(locale.toString(forecast.backups));
    return tr("The next backup deletes %1 of the backup copies there are now, of %2 file(s), to "
              "keep within this limit. The newest copy of each file is always kept.\n\nSet this "
              "limit?")
        .arg(locale.toString(forecast.backups), locale.toString(forecast.files));
}
