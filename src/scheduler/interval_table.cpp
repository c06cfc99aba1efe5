/*
 * Formats a second count as zero-padded hh:mm:ss within one day: 90061 seconds keeps 3661 and
 * shows "01:01:01", and -5 shows "-00:00:05".
 */
#include "interval_table.h"

#include <cstdlib>

QString FormatCountdown(int seconds) {
    const int magnitude = std::abs(seconds % 86400);
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                             .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return seconds < 0 ? QLatin1Char('-') + text : text;
}
