#pragma once

#include <QString>

// The one-second countdown of auto backup. It counts ticks, not clock time: a late tick is not
// made up.
class Countdown {
public:
    struct Tick {
        int intervalTotal = 0;
        int elapsed = 0;
        bool showProgress = false; // elapsed is within the interval
        bool runDue = false;       // the count just reached the interval
        QString status;            // "Next backup will occur in hh:mm:ss"
    };

    // One tick with the selected interval's seconds.
    Tick tick(int intervalSeconds);
    // Starts counting from the full interval again.
    void restart() { m_elapsed = 0; }
    void setIntervalTotal(int seconds) { m_intervalTotal = seconds; }

    int elapsed() const { return m_elapsed; }
    int intervalTotal() const { return m_intervalTotal; }

private:
    int m_elapsed = 0;
    int m_intervalTotal = 0;
};
