#include "naming.h"

#include <QStringBuilder>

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
} // namespace

QString StampedName(const QString& base, const QString& ext, StampForm form, const QDateTime& now,
                    const QLocale& locale, int number) {
    const QString dotExt = (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) +
                           (ext.isEmpty() ? QString() : QStringLiteral(".") + ext);
    const QString date = locale.toString(now.date(), QStringLiteral("MMM d yyyy"));
    switch (form) {
    case StampForm::DateAndTime:
        return base + QStringLiteral(" Date ") + date + QStringLiteral(" Time ") +
               locale.toString(now.time(), QStringLiteral("hh mm ss AP")) + dotExt;
    case StampForm::DateOnly:
        return base + QStringLiteral(" ") + date + dotExt;
    case StampForm::None:
        break;
    }
    return {};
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
