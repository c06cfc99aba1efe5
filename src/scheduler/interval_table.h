#pragma once

#include <QString>

#include <array>

struct IntervalRow {
    const char* text;
    int seconds;
};

// The fifteen intervals, in the order the interval list shows them; the texts are shown
// through QCoreApplication::translate("IntervalTable", text).
inline constexpr std::array<IntervalRow, 15> kIntervalTable{{
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 5 seconds"), 5},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 15 seconds"), 15},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 30 seconds"), 30},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 1 minute"), 60},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 5 minutes"), 300},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 10 minutes"), 600},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 15 minutes"), 900},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 20 minutes"), 1200},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 30 minutes"), 1800},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 1 hour"), 3600},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 2 hours"), 7200},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 4 hours"), 14400},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 8 hours"), 28800},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 16 hours"), 57600},
    {QT_TRANSLATE_NOOP("IntervalTable", "Backup every 24 hours"), 86400},
}};

// 1-based row selected when "OftenIndex" is missing or unusable.
inline constexpr int kDefaultIntervalIndex = 6;

// Whether index (1-based) names a row of the table.
constexpr bool IsIntervalIndex(int index) {
    return index >= 1 && index <= static_cast<int>(kIntervalTable.size());
}

// The seconds of the row at index (1-based); index must name a row.
constexpr int IntervalSecondsAt(int index) {
    return kIntervalTable.at(static_cast<size_t>(index - 1)).seconds;
}

// "hh:mm:ss" of the seconds within one day; whole days are dropped. A negative count shows
// as "-" and the magnitude.
QString FormatCountdown(int seconds);
