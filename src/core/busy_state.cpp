/*
 * Counts nested begin and end calls, signalling only on the first begin and last end.
 */
#include "busy_state.h"

void BusyState::begin() {
    if (++m_depth == 1)
        Q_EMIT busyChanged(true);
}

void BusyState::end() {
    if (m_depth == 0)
        return;
    if (--m_depth == 0)
        Q_EMIT busyChanged(false);
}
