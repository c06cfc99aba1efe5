#pragma once

#include <QtGlobal>

// Milliseconds on a clock that only moves forward and goes on counting while the computer is
// suspended: what the schedule measures, so that neither sleep nor a change of the wall clock
// moves a run.
qint64 BootClockMilliseconds();
