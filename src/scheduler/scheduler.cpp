/*
 * Drives auto backup. A one-second display timer reads the Countdown against the boot clock and
 * starts a scheduled run once the interval is reached, while the ChangeWatcher's due signal starts
 * runs of only the changed files. Every run goes through startRun, which records m_runKind.
 * onRunFinished clears it, restarts the count for all but change runs, shows the result for a
 * while through the single-shot result timer, and then looks again for changes that are due. While
 * the backup folder is awaited, ticks start no run; the folder's return does.
 */
#include "scheduler.h"

#include "backup/backup_runner.h"
#include "backup/naming.h"
#include "backup_folder_wait.h"
#include "boot_clock.h"
#include "core/busy_state.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/history_log.h"
#include "core/step_guard.h"
#include "interval_table.h"
#include "options/stored_options.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

namespace {
// These are functions rather than constants, so each call translates with the translator installed
// at that time.
QString turnedOffText() {
    return Scheduler::tr("Auto Backup is Turned Off.");
}
QString runningInBackgroundText() {
    return Scheduler::tr("Backup is running in background...");
}
QString backingUpText() {
    return Scheduler::tr("Backing up files...");
}
// How long a run's result stays on the status line before the result timer puts back what
// currentStatus finds.
constexpr int kResultDisplayMs = 5000;

// The schedule in wall-clock time, for those who look at the tray rather than the window.
QString WatchingLine(int files) {
    if (files == 1)
        return Scheduler::tr("Watching 1 file for changes");
    return Scheduler::tr("Watching %1 files for changes").arg(files);
}

// Adds the remaining seconds to the wall-clock now. When the sum crosses midnight (23:59:30 plus
// 60 seconds), the line also names the date in the locale's short form.
QString NextBackupLine(int seconds) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next = now.addSecs(seconds);
    const QString time = next.toString(QStringLiteral("HH:mm:ss"));
    if (next.date() == now.date())
        return Scheduler::tr("Next backup at %1").arg(time);
    return Scheduler::tr("Next backup on %1 at %2")
        .arg(QLocale().toString(next.date(), QLocale::ShortFormat), time);
}
} // namespace

// The watcher's clock forwards to m_clock at each call, so the watcher and the countdown read the
// same clock.
Scheduler::Scheduler(BackupRunner& runner, StoredOptions& options, BusyState& busy,
                     FailureReporter& reporter, RunOptions runOptions, QObject* parent)
    : QObject(parent)
    , m_runner(runner)
    , m_options(options)
    , m_busy(busy)
    , m_reporter(reporter)
    , m_runOptions(std::move(runOptions))
    , m_clock(BootClockMilliseconds)
    , m_changes([this] { return m_clock(); })
    , m_folderWait(new BackupFolderWait(options, m_runOptions, this)) {
    // One tick a second only redraws; the elapsed time comes from the clock, not from counting
    // ticks.
    m_displayTimer.setInterval(1000);
    connect(&m_displayTimer, &QTimer::timeout, this, &Scheduler::tick);
    m_resultTimer.setSingleShot(true);
    m_resultTimer.setInterval(kResultDisplayMs);
    // Once the result's time is up, the status line shows what holds at that moment: a run, a
    // folder wait, the off text or the count.
    connect(&m_resultTimer, &QTimer::timeout, this, [this] {
        StepGuard guard(FailureLocation::BackupNow, m_reporter);
        guard.step(114, [&] { setStatus(currentStatus()); });
    });
    connect(&m_runner, &BackupRunner::progress, this,
            [this](int entry, int count, const QString&, qint64) { onRunProgress(entry, count); });
    connect(&m_runner, &BackupRunner::finished, this, &Scheduler::onRunFinished);
    connect(m_folderWait, &BackupFolderWait::folderBack, this, &Scheduler::onBackupFolderBack);
    connect(&m_runner, &BackupRunner::failureReported, this,
            [this](const FailureReport& report) { m_reporter.report(report); });
    // A zero-delay single shot: several setListedFiles calls in one pass of the event loop
    // retarget the watcher once.
    m_retargetTimer.setSingleShot(true);
    m_retargetTimer.setInterval(0);
    connect(&m_retargetTimer, &QTimer::timeout, this, &Scheduler::updateWatching);
    // Turning the watch option on or off retargets at once, without waiting for the zero-delay
    // timer.
    connect(&m_options, &StoredOptions::watchChangesChanged, this, &Scheduler::updateWatching);
    connect(&m_changes, &ChangeWatcher::watchesChanged, this, &Scheduler::onWatchesChanged);
    connect(&m_changes, &ChangeWatcher::due, this, &Scheduler::startChangeRunIfDue);
}

// Restores the interval row first, then the switch. An autoBackup that is still empty matches
// neither test, so the switch is left as it is.
void Scheduler::restore(StepGuard& guard) {
    // Starts at the default row, so a failed read leaves the usual choice.
    int stored = kDefaultIntervalIndex;
    guard.step(182, [&] {
        m_options.requireUsable(Settings::OftenIndex);
        stored = m_options.intervalIndex();
    });
    guard.step(184, [&] {
        try {
            selectInterval(stored);
        } catch (const Failure&) {
            // Without a chosen row no backup could ever run: keep the usual choice.
            selectInterval(kDefaultIntervalIndex);
            // Rethrown after the fallback, so the failure still reaches the guard.
            throw;
        }
    });

    std::optional<bool> autoBackup;
    guard.step(186, [&] { autoBackup = m_options.autoBackup(); });
    if (guard.test(188, [&] { return autoBackup == false; }))
        guard.step(190, [&] { setAutoBackup(false); });
    else if (guard.test(196, [&] { return autoBackup == true; }))
        guard.step(198, [&] { setAutoBackup(true); });
}

// Throws on an index outside 1..15. It emits intervalChanged only when the row really changes, so
// selecting the current row again is silent.
void Scheduler::selectInterval(int index) {
    if (!IsIntervalIndex(index))
        throw Failure(tr("Invalid interval index %1: there is no such row").arg(index));
    if (index == m_intervalIndex)
        return;
    m_intervalIndex = index;
    Q_EMIT intervalChanged(index);
}

// Applies the row before storing it. A failed write is reported but the choice stays in effect,
// and the count starts over either way.
void Scheduler::chooseInterval(int index) {
    selectInterval(index);
    try {
        m_options.setIntervalIndex(index);
    } catch (const Failure& failure) {
        m_reporter.report({FailureLocation::IntervalChoice, 100, failure.description()});
    }
    restartCountdown();
}

void Scheduler::restartCountdown() {
    m_countdown.restart(m_clock());
    // Ticks then fall on whole seconds of the count.
    if (m_autoBackupOn) {
        m_displayTimer.start();
        // Before any row is selected there is no schedule to send.
        if (IsIntervalIndex(m_intervalIndex))
            Q_EMIT scheduleChanged(scheduleLine());
    }
}

// Takes the first case that holds: a folder wait, auto backup off, or no row. Otherwise it gives
// the wall-clock time of the next backup, with the watched-file count on a second line while
// watching.
QString Scheduler::scheduleLine() const {
    if (m_folderWait->isWaiting())
        return m_folderWait->status();
    if (!m_autoBackupOn)
        return tr("Auto backup is off");
    if (!IsIntervalIndex(m_intervalIndex))
        return {};
    // With a 300-second interval and 120 seconds elapsed, the next backup falls 180 seconds from
    // now.
    const Countdown::Tick tick = m_countdown.tick(m_clock(), IntervalSecondsAt(m_intervalIndex));
    const QString next = NextBackupLine(tick.intervalSeconds - tick.elapsedSeconds);
    return m_watching ? next + QLatin1Char('\n') + WatchingLine(m_changes.watchedCount()) : next;
}

// Appends the watch count, for example "Next backup will occur in 00:04:59 - Watching 3 files for
// changes".
QString Scheduler::withWatching(const QString& countdown) const {
    if (!m_watching)
        return countdown;
    return tr("%1 - %2").arg(countdown, WatchingLine(m_changes.watchedCount()));
}

// The list is kept while not watching too, so updateWatching can use it once watching starts.
void Scheduler::setListedFiles(const QStringList& files) {
    m_listedFiles = files;
    if (m_watching)
        m_retargetTimer.start();
}

// Stops a pending retarget because this call does the work now. While auto backup or the option is
// off, the empty list drops every watch.
void Scheduler::updateWatching() {
    m_retargetTimer.stop();
    m_watching = m_autoBackupOn && m_options.watchChanges();
    m_changes.setFiles(m_watching ? m_listedFiles : QStringList());
    Q_EMIT scheduleChanged(scheduleLine());
}

// The schedule line is resent on every change. The notice and its history line go out only when
// the notice text differs from the last one, so a repeat is not logged twice.
void Scheduler::onWatchesChanged() {
    Q_EMIT scheduleChanged(scheduleLine());
    const QList<ChangeWatcher::Unwatched>& unwatched = m_changes.unwatched();
    QString notice = UnwatchedNotice(unwatched);
    if (notice == m_watchNotice)
        return;
    m_watchNotice = notice;
    // No unwatched files means an empty notice: it clears the shown notice and writes nothing to
    // the log.
    if (!unwatched.isEmpty()) {
        const BackupOptions options = m_runOptions();
        try {
            if (!options.historyLogPath.isEmpty())
                AppendHistoryLine(options.historyLogPath,
                                  UnwatchedHistoryLine(
                                      unwatched, GeneralDateTime(options.clock(), options.locale)));
        } catch (const Failure& failure) {
            // A failed log write is added to the text that is sent, while m_watchNotice keeps the
            // plain notice for the next comparison.
            notice += tr(" - the history log could not be written: %1").arg(failure.description());
        }
    }
    Q_EMIT watchNoticeChanged(notice);
}

void Scheduler::startChangeRunIfDue() {
    // The end of the run at work, or the return of the backup folder, comes back here.
    if (m_runKind != RunKind::None || m_runner.isRunning() || m_folderWait->isWaiting())
        return;
    // takeDue counts the files as backed up, so it is called only after the checks above pass; an
    // early return leaves them waiting.
    const QStringList changed = m_changes.takeDue();
    if (changed.isEmpty())
        return;
    BackupOptions options = m_runOptions();
    // One archive holds every file, so a zip run is a whole run.
    if (!options.zipMode) {
        // Keeps only the entries that are changed files, matched by exact path, since the watcher
        // reports files by the paths as listed.
        const QSet<QString> wanted(changed.cbegin(), changed.cend());
        options.entries.removeIf([&](const QString& entry) { return !wanted.contains(entry); });
    }
    QString refusal;
    // A refused start still leaves these files taken: takeDue already counted them as backed up.
    if (startRun(RunKind::Changes, options, &refusal))
        setStatus(runningInBackgroundText());
    else
        setStatus(tr("Backup of changed files skipped: %1").arg(refusal));
}

// Sets the switch and the watching only; callers restart the count or set the status line
// afterwards.
void Scheduler::applyAutoBackup(bool on) {
    m_autoBackupOn = on;
    updateWatching();
    if (on) {
        m_displayTimer.start();
    } else {
        m_displayTimer.stop();
        // Sent at once when off, because no tick will come to redraw the schedule.
        Q_EMIT scheduleChanged(scheduleLine());
    }
    Q_EMIT autoBackupChanged(on);
}

// Unlike toggleAutoBackup, it neither stores the choice nor stops a folder wait.
void Scheduler::setAutoBackup(bool on) {
    applyAutoBackup(on);
    if (on)
        restartCountdown();
    else
        setStatus(turnedOffText());
}

void Scheduler::setStatus(const QString& text) {
    if (text == m_status)
        return;
    m_status = text;
    Q_EMIT statusChanged(text);
}

void Scheduler::setProgress(int elapsedSeconds, int intervalSeconds) {
    m_elapsedSeconds = elapsedSeconds;
    m_intervalSeconds = intervalSeconds;
    Q_EMIT progressChanged(elapsedSeconds, intervalSeconds);
}

// A run in progress comes before a folder wait, which comes before the off text and the count.
// With no row selected, the last status stays.
QString Scheduler::currentStatus() const {
    if (m_runKind == RunKind::BackupNow)
        return backingUpText();
    if (m_runKind == RunKind::Scheduled || m_runKind == RunKind::Changes)
        return runningInBackgroundText();
    if (m_folderWait->isWaiting())
        return m_folderWait->status();
    if (!m_autoBackupOn)
        return turnedOffText();
    if (!IsIntervalIndex(m_intervalIndex))
        return m_status;
    return withWatching(m_countdown.tick(m_clock(), IntervalSecondsAt(m_intervalIndex)).status);
}

void Scheduler::tick() {
    StepGuard guard(FailureLocation::CountdownTick, m_reporter);
    int seconds = 0;
    guard.step(104, [&] {
        if (!IsIntervalIndex(m_intervalIndex))
            throw Failure(tr("No backup interval is selected"));
        seconds = IntervalSecondsAt(m_intervalIndex);
    });
    Countdown::Tick tick;
    guard.step(106, [&] { tick = m_countdown.tick(m_clock(), seconds); });
    guard.step(108, [&] { m_intervalSeconds = tick.intervalSeconds; });
    guard.step(112, [&] { setProgress(tick.elapsedSeconds, tick.intervalSeconds); });
    // While a scheduled run works, the status line follows the run and its end restarts the
    // count. A run of changed files delays one that falls due meanwhile until it ends.
    if (m_runKind == RunKind::Scheduled || m_runKind == RunKind::Changes)
        return;
    const bool waiting = m_folderWait->isWaiting();
    guard.step(114,
               [&] { setStatus(waiting ? m_folderWait->status() : withWatching(tick.status)); });
    // The backup folder's return starts the run then, not the count.
    if (waiting)
        return;
    if (!guard.test(118, [&] { return tick.runDue; }))
        return;
    guard.step(122, [&] { setStatus(runningInBackgroundText()); });
    guard.step(126, [&] {
        QString refusal;
        // A refused start restarts the count. Without it, runDue would hold on every following
        // tick and a start would be tried each second.
        if (!startRun(RunKind::Scheduled, &refusal)) {
            setStatus(tr("Scheduled backup skipped: %1").arg(refusal));
            restartCountdown();
        }
    });
}

// Switching on applies the switch, restarts the count, then stores the choice. Switching off ends
// any folder wait before turning off, then sets the off text and stores.
void Scheduler::toggleAutoBackup() {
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

// Marks the application busy before starting. A refused start goes straight to finishBackupNow,
// which ends the busy state, so begin and end stay paired.
void Scheduler::backupNow() {
    StepGuard guard(FailureLocation::BackupNow, m_reporter);
    guard.step(102, [&] { setStatus(backingUpText()); });
    guard.step(104, [&] { m_busy.begin(); });
    guard.step(106, [&] {
        QString refusal;
        if (!startRun(RunKind::BackupNow, &refusal))
            finishBackupNow(refusal);
    });
}

// Reads fresh run options for each run.
bool Scheduler::startRun(RunKind kind, QString* refusal) {
    return startRun(kind, m_runOptions(), refusal);
}

// m_runKind is set only once the runner accepts. A refusal changes nothing here but the text in
// refusal.
bool Scheduler::startRun(RunKind kind, const BackupOptions& options, QString* refusal) {
    if (!m_runner.start(options, refusal))
        return false;
    m_runKind = kind;
    Q_EMIT runningChanged(true);
    return true;
}

// A run of a single entry shows no count. Entry 2 of 5 in a scheduled run reads "Backup is running
// in background... 2 of 5".
void Scheduler::onRunProgress(int entry, int count) {
    if (m_runKind == RunKind::None || count <= 1)
        return;
    const QString running =
        m_runKind == RunKind::BackupNow ? backingUpText() : runningInBackgroundText();
    setStatus(tr("%1 %2 of %3").arg(running).arg(entry).arg(count));
}

void Scheduler::onRunFinished(const RunSummary& summary) {
    // The kind is read and cleared before any signal, so receivers of runningChanged and
    // runFinished see no run at work.
    const RunKind kind = m_runKind;
    m_runKind = RunKind::None;
    Q_EMIT runningChanged(false);
    Q_EMIT runFinished(summary);
    const bool wasWaiting = m_folderWait->isWaiting();
    {
        StepGuard guard(FailureLocation::CountdownTick, m_reporter);
        guard.step(130, [&] { m_folderWait->runFinished(summary); });
    }
    // The schedule line is resent only when the run changed whether the backup folder is awaited.
    if (m_folderWait->isWaiting() != wasWaiting)
        Q_EMIT scheduleChanged(scheduleLine());
    // A run that waits for its backup folder made no backup: the last result stays.
    if (summary.absentFolder.isEmpty()) {
        m_lastRun = summary;
        Q_EMIT lastRunChanged(summary);
    }
    if (kind == RunKind::BackupNow) {
        finishBackupNow(summary.status);
    } else {
        StepGuard guard(FailureLocation::CountdownTick, m_reporter);
        guard.step(128, [&] { setStatus(summary.status); });
        guard.step(134, [&] {
            // The interval stays the backstop: a run of changed files leaves its count alone.
            if (kind != RunKind::Changes)
                restartCountdown();
            // Auto backup may have been switched off meanwhile: no tick would replace the
            // result.
            m_resultTimer.start();
        });
    }
    // A change run started here sets its own status over the result just shown.
    startChangeRunIfDue();
}

void Scheduler::onBackupFolderBack() {
    // A run at work settles the wait when it ends.
    if (m_runner.isRunning())
        return;
    StepGuard guard(FailureLocation::CountdownTick, m_reporter);
    guard.step(122, [&] { setStatus(runningInBackgroundText()); });
    guard.step(126, [&] {
        QString refusal;
        // Started as a scheduled run, so its end restarts the count.
        if (!startRun(RunKind::Scheduled, &refusal))
            setStatus(tr("Scheduled backup skipped: %1").arg(refusal));
    });
}

void Scheduler::finishBackupNow(const QString& status) {
    StepGuard guard(FailureLocation::BackupNow, m_reporter);
    guard.step(106, [&] { setStatus(status); });
    guard.step(108, [&] { m_busy.end(); });
    // The bar empties against the last interval a tick recorded; the next tick sets it from the
    // count again.
    guard.step(110, [&] { setProgress(0, m_intervalSeconds); });
    // The result stays for five seconds (ticks may replace it sooner); then the status line
    // shows what is true then, however many clicks came meanwhile.
    guard.step(112, [&] { m_resultTimer.start(); });
}

// Stops the display and result timers and the folder wait, so no tick or folder return starts a
// run. It then asks a run at work to stop and does not wait for it to end.
void Scheduler::stopForClose() {
    m_displayTimer.stop();
    m_folderWait->stop();
    m_resultTimer.stop();
    if (m_runner.isRunning())
        m_runner.requestStop();
}
