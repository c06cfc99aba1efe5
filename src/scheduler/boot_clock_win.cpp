#include "boot_clock.h"

#include <windows.h>

qint64 BootClockMilliseconds() {
    // The tick count goes on while the computer sleeps or hibernates.
    return static_cast<qint64>(GetTickCount64());
}
