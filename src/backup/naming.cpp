#include "naming.h"

#include <QStringBuilder>

#include <optional>

namespace {
// The locale's long time format names the time zone; a backup time does not need it.
QString timeWithSecondsFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result.append(c);
    }
    return result.simplified();
}

// What a stamped name says between the file's name and its extension. A run names thousands
// of files within the same second, and the locale's formatting costs more than the rest of a
// name, so the last stamp made on a thread is kept.
QString stampText(StampForm form, const QDateTime& now, const QLocale& locale) {
    struct Kept {
        QDate date;
        QTime time;
        StampForm form;
        QLocale locale;
        QString text;
    };
    thread_local std::optional<Kept> kept;
    const QDate date = now.date();
    const QTime exact = now.time();
    const QTime time(exact.hour(), exact.minute(), exact.second());
    if (kept && kept->date == date && kept->time == time && kept->form == form &&
        kept->locale == locale)
        return kept->text;
    const QString day = locale.toString(date, QStringLiteral("MMM d yyyy"));
    QString text;
    switch (form) {
    case StampForm::DateAndTime:
        text = QStringLiteral(" Date ") + day + QStringLiteral(" Time ") +
               locale.toString(time, QStringLiteral("hh mm ss AP"));
        break;
    case StampForm::DateOnly:
        text = QStringLiteral(" ") + day;
        break;
    case StampForm::None:
        return {};
    }
    kept = Kept{date, time, form, locale, text};
    return text;
}
} // namespace

QString StampedName(const QString& base, const QString& ext, StampForm form, const QDateTime& now,
                    const QLocale& locale, int number) {
    if (form == StampForm::None)
        return {};
    return base + stampText(form, now, locale) +
           (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) +
           (ext.isEmpty() ? QString() : QStringLiteral(".") + ext);
}

QString BackupFileName(const QString& fileName, bool stamp, StampForm form, const QDateTime& now,
                       const QLocale& locale, int number) {
    const QString ext = fileName.contains(u'.') ? ExtensionOf(fileName) : QString();
    if (stamp)
        return StampedName(fileName, ext, form, now, locale, number);
    if (ext.isEmpty())
        return fileName + QStringLiteral(" Backup");
    return fileName % QStringLiteral(" Backup.") % ext;
}

QString ArchiveFileName(bool stamp, StampForm form, const QDateTime& now, const QLocale& locale,
                        int number) {
    if (stamp)
        return StampedName(QStringLiteral("Backup"), QStringLiteral("zip"), form, now, locale,
                           number);
    return QStringLiteral("Backup.zip");
}

QString GeneralDateTime(const QDateTime& now, const QLocale& locale) {
    return locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
           locale.toString(now.time(), timeWithSecondsFormat(locale));
}
