#include "termination_signals.h"

// Windows ends a desktop program through its session-end messages, which Qt turns into
// commitDataRequest and aboutToQuit; there are no signals to catch here.
TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;
