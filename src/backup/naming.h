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

// base + " Date <date> Time <time>" or base + " <date>", then "." + ext when ext is not empty;
// the empty text for StampForm::None.
QString StampedName(const QString& base, const QString& ext, StampForm form, const QDateTime& now,
                    const QLocale& locale);

// The name of a per-file backup copy of the file fileName: "<name> Backup.<ext>", or the
// stamped form; a name without "." gets no extension and no trailing dot.
QString BackupFileName(const QString& fileName, bool stamp, StampForm form, const QDateTime& now,
                       const QLocale& locale);

// The archive's name: "Backup.zip", or the stamped form.
QString ArchiveFileName(bool stamp, StampForm form, const QDateTime& now, const QLocale& locale);

// "Now" in texts: the locale's short date, a blank, and the time with seconds.
QString GeneralDateTime(const QDateTime& now, const QLocale& locale);
