#include "boot_clock.h"

#include <time.h>

qint64 BootClockMilliseconds() {
    timespec now{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &now);
#else
    // Without a clock that counts suspend, the monotonic one still ignores the wall clock.
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
