#include "countdown.h"

#include "interval_table.h"

#include <QCoreApplication>

#include <algorithm>

Countdown::Tick Countdown::tick(qint64 nowMs, int intervalSeconds) const {
    // To the nearest second: a tick a few milliseconds early or late shows the same count.
    const qint64 elapsed = std::max<qint64>(0, (nowMs - m_startMs + 500) / 1000);
    Tick tick;
    tick.intervalSeconds = intervalSeconds;
    tick.elapsedSeconds = static_cast<int>(std::min<qint64>(elapsed, intervalSeconds));
    tick.runDue = intervalSeconds > 0 && elapsed >= intervalSeconds;
    tick.status = QCoreApplication::translate("Countdown", "Next backup will occur in %1")
                      .arg(FormatCountdown(intervalSeconds - tick.elapsedSeconds));
    return tick;
}
