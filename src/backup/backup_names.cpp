#include "backup_names.h"

#include <tuple>

namespace {
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
// Past this many digits a " (n)" is no number the program wrote.
constexpr qsizetype kLongestNumber = 9;

int digitValue(QChar c, char16_t zero) {
    const int value = c.unicode() - zero;
    return value >= 0 && value <= 9 ? value : -1;
}

// The number written by digits in a locale's digits; -1 when they are not all digits.
int numberOf(QStringView digits, char16_t zero) {
    int value = 0;
    for (const QChar c : digits) {
        const int digit = digitValue(c, zero);
        if (digit < 0)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

// "d": one digit, or two without a leading zero.
int dayOf(QStringView digits, char16_t zero) {
    if (digits.isEmpty() || digits.size() > 2 || digitValue(digits.front(), zero) == 0)
        return -1;
    return numberOf(digits, zero);
}

// What BackupFileName puts after the stamp: "." and the extension, when the file name has one.
QStringView extensionOf(QStringView fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : fileName.sliced(dot + 1);
}

// Takes " (n)" off the end of body, n from 2 on as QString::number writes it.
int takeNumber(QStringView& body) {
    if (!body.endsWith(u')'))
        return 1;
    const qsizetype open = body.lastIndexOf(u" (");
    if (open < 0)
        return 1;
    const QStringView digits = body.sliced(open + 2).chopped(1);
    if (digits.isEmpty() || digits.size() > kLongestNumber || digits.front() == u'0')
        return 1;
    const int number = numberOf(digits, u'0');
    if (number < 2)
        return 1;
    body = body.first(open);
    return number;
}
} // namespace

QDateTime NameStamp::made() const {
    switch (form) {
    case StampForm::DateAndTime:
        return QDateTime(date, time);
    case StampForm::DateOnly:
        return QDateTime(date, QTime(0, 0));
    case StampForm::None:
        break;
    }
    return {};
}

bool NameStamp::newerThan(const NameStamp& other) const {
    const auto order = [](const NameStamp& s) {
        return std::make_tuple(s.form != StampForm::None, s.date.toJulianDay(),
                               s.time.isValid() ? s.time.msecsSinceStartOfDay() : 0, s.number);
    };
    return order(other) < order(*this);
}

BackupNameReader::BackupNameReader(const QLocale& locale) {
    m_texts.append(textsOf(locale));
    const StampTexts english = textsOf(kEnglish);
    const StampTexts& own = m_texts.constFirst();
    if (english.months != own.months || english.am != own.am || english.pm != own.pm ||
        english.zero != own.zero)
        m_texts.append(english);
}

BackupNameReader::StampTexts BackupNameReader::textsOf(const QLocale& locale) {
    StampTexts texts;
    for (int month = 1; month <= 12; ++month)
        texts.months[month - 1] = locale.toString(QDate(2000, month, 1), QStringLiteral("MMM"));
    texts.am = locale.toString(QTime(1, 0), QStringLiteral("AP"));
    texts.pm = locale.toString(QTime(13, 0), QStringLiteral("AP"));
    // A locale may write its own digits; the stamp's are found from how it writes a one.
    const QString one = locale.toString(QDate(2000, 1, 1), QStringLiteral("d"));
    if (one.size() == 1)
        texts.zero = one.front().unicode() - 1;
    return texts;
}

std::optional<ReadBackupName> BackupNameReader::readCopyName(QStringView name) const {
    // The name ends with "." and the file's extension, or (a file without one) with the stamp.
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool hasExtension = dot >= 0 && dot + 1 < name.size();
    for (const bool withExtension : {true, false}) {
        if (withExtension && !hasExtension)
            continue;
        const QStringView extension = withExtension ? name.sliced(dot + 1) : QStringView();
        QStringView fileName;
        const std::optional<NameStamp> stamp =
            readStamp(withExtension ? name.first(dot) : name, fileName);
        if (stamp && extensionOf(fileName) == extension)
            return ReadBackupName{fileName.toString(), *stamp};
    }
    return std::nullopt;
}

std::optional<NameStamp> BackupNameReader::readArchiveName(QStringView name) const {
    const QStringView base = u"Backup";
    const QStringView extension = u".zip";
    if (name == QStringView(u"Backup.zip"))
        return NameStamp{};
    if (!name.endsWith(extension))
        return std::nullopt;
    QStringView fileName;
    std::optional<NameStamp> stamp = readStamp(name.chopped(extension.size()), fileName);
    if (!stamp || stamp->form == StampForm::None || fileName != base)
        return std::nullopt;
    return stamp;
}

// body is a backup's name without its extension: the file's name, then " Backup", " <date>" or
// " Date <date> Time <time>", then a " (n)" where the name was taken.
std::optional<NameStamp> BackupNameReader::readStamp(QStringView body,
                                                     QStringView& fileName) const {
    NameStamp stamp;
    stamp.number = takeNumber(body);
    const QStringView plain = u" Backup";
    if (stamp.number == 1 && body.endsWith(plain)) {
        fileName = body.chopped(plain.size());
        if (fileName.isEmpty())
            return std::nullopt;
        return stamp;
    }
    for (const StampTexts& texts : m_texts) {
        QStringView rest = body;
        if (const std::optional<QTime> time = readTime(texts, rest)) {
            const QStringView timeWord = u" Time ";
            const QStringView dateWord = u" Date ";
            if (!rest.endsWith(timeWord))
                continue;
            rest.chop(timeWord.size());
            const std::optional<QDate> date = readDate(texts, rest);
            if (!date || !rest.endsWith(dateWord))
                continue;
            rest.chop(dateWord.size());
            stamp.form = StampForm::DateAndTime;
            stamp.date = *date;
            stamp.time = *time;
        } else if (const std::optional<QDate> date = readDate(texts, rest)) {
            if (!rest.endsWith(u' '))
                continue;
            rest.chop(1);
            stamp.form = StampForm::DateOnly;
            stamp.date = *date;
        } else {
            continue;
        }
        if (rest.isEmpty())
            continue;
        fileName = rest;
        return stamp;
    }
    return std::nullopt;
}

// Takes "MMM d yyyy" off the end of rest.
std::optional<QDate> BackupNameReader::readDate(const StampTexts& texts, QStringView& rest) {
    constexpr qsizetype yearDigits = 4;
    if (rest.size() < yearDigits + 2)
        return std::nullopt;
    const int year = numberOf(rest.last(yearDigits), texts.zero);
    QStringView head = rest.chopped(yearDigits);
    if (year < 0 || !head.endsWith(u' '))
        return std::nullopt;
    head.chop(1);
    const qsizetype dayStart = head.lastIndexOf(u' ') + 1;
    const int day = dayOf(head.sliced(dayStart), texts.zero);
    if (day < 0 || dayStart == 0)
        return std::nullopt;
    head = head.first(dayStart - 1);
    // The longest month name the text ends with, should one end another.
    int month = 0;
    for (int m = 1; m <= 12; ++m) {
        const QString& name = texts.months[m - 1];
        if (!name.isEmpty() && head.endsWith(name) &&
            (month == 0 || name.size() > texts.months[month - 1].size()))
            month = m;
    }
    if (month == 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    rest = head.chopped(texts.months[month - 1].size());
    return QDate(year, month, day);
}

// Takes "hh mm ss AP" (a 12-hour clock) off the end of rest.
std::optional<QTime> BackupNameReader::readTime(const StampTexts& texts, QStringView& rest) {
    for (const bool afternoon : {false, true}) {
        const QString& marker = afternoon ? texts.pm : texts.am;
        // "hh mm ss " is 9 characters.
        if (marker.isEmpty() || rest.size() < marker.size() + 9 || !rest.endsWith(marker))
            continue;
        const QStringView clock = rest.chopped(marker.size()).last(9);
        if (clock.at(2) != u' ' || clock.at(5) != u' ' || clock.at(8) != u' ')
            continue;
        const int hour = numberOf(clock.sliced(0, 2), texts.zero);
        const int minute = numberOf(clock.sliced(3, 2), texts.zero);
        const int second = numberOf(clock.sliced(6, 2), texts.zero);
        if (hour < 1 || hour > 12 || minute < 0 || minute > 59 || second < 0 || second > 59)
            continue;
        rest = rest.chopped(marker.size() + 9);
        return QTime(hour % 12 + (afternoon ? 12 : 0), minute, second);
    }
    return std::nullopt;
}
