#include "countdown.h"

#include "interval_table.h"

Countdown::Tick Countdown::tick(int intervalSeconds) {
    m_intervalTotal = intervalSeconds;
    ++m_elapsed;
    Tick tick;
    tick.intervalTotal = m_intervalTotal;
    tick.elapsed = m_elapsed;
    tick.showProgress = m_elapsed <= m_intervalTotal;
    tick.status =
        QStringLiteral("Next backup will occur in ") + FormatCountdown(m_intervalTotal - m_elapsed);
    tick.runDue = m_elapsed == m_intervalTotal;
    return tick;
}
