#pragma once

#include "core/path_routines.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// Which stamp a stamped name carries.
enum class StampForm {
    None,
    DateAndTime, // a new file every run
    DateOnly,    // one file per day
};

// How far the number of a taken stamped name goes before the backup is a problem.
constexpr int kMostNumbers = 9999;

// base + " Date <date> Time <time>" or base + " <date>", then " (<number>)" when number is
// above 1, then "." + ext when ext is not empty; the empty text for StampForm::None. The
// number tells apart copies whose stamps are equal.
QString StampedName(const QString& base, const QString& ext, StampForm form, const QDateTime& now,
                    const QLocale& locale, int number = 1);

// The name of a per-file backup copy of the file fileName: "<name> Backup.<ext>", or the
// stamped form (with number); a name without "." gets no extension and no trailing dot.
QString BackupFileName(const QString& fileName, bool stamp, StampForm form, const QDateTime& now,
                       const QLocale& locale, int number = 1);

// The archive's name: "Backup.zip", or the stamped form (with number).
QString ArchiveFileName(bool stamp, StampForm form, const QDateTime& now, const QLocale& locale,
                        int number = 1);

// "Now" in texts: the locale's short date, a blank, and the time with seconds.
QString GeneralDateTime(const QDateTime& now, const QLocale& locale);
