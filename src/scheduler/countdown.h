#pragma once

#include <QString>
#include <QtGlobal>

// The countdown of auto backup over a clock that the caller reads: it measures the time that
// really passed since it last started, so a late tick, a frozen process or a suspended
// computer all count. Ticks only decide when the display is drawn.
class Countdown {
public:
    struct Tick {
        int intervalSeconds = 0;
        int elapsedSeconds = 0; // at most intervalSeconds
        bool runDue = false;    // the interval is reached or passed
        QString status;         // "Next backup will occur in hh:mm:ss", never negative
    };

    // Starts counting the full interval from nowMs.
    void restart(qint64 nowMs) { m_startMs = nowMs; }
    // Where the count stands at nowMs for an interval of intervalSeconds.
    Tick tick(qint64 nowMs, int intervalSeconds) const;

private:
    qint64 m_startMs = 0;
};
