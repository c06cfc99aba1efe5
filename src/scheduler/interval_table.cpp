#include "interval_table.h"

#include <cstdlib>

int IntervalSeconds(const QString& rowText) {
    for (const IntervalRow& row : kIntervalTable) {
        if (rowText == QLatin1String(row.text))
            return row.seconds;
    }
    return 0;
}

QString FormatCountdown(int seconds) {
    const int magnitude = std::abs(seconds % 86400);
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                             .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return seconds < 0 ? QLatin1Char('-') + text : text;
}
