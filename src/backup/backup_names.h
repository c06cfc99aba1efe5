#pragma once

#include "naming.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

#include <array>
#include <optional>

// What the name of a backup copy or archive says of it (naming.h makes these names).
struct NameStamp {
    StampForm form = StampForm::None; // None: "<name> Backup.<ext>", or "Backup.zip"
    QDate date;                       // with DateOnly and DateAndTime
    QTime time;                       // with DateAndTime
    int number = 1;                   // the " (n)" of a name that was taken

    // When the backup was made, in local time: the start of its day for DateOnly; invalid for
    // None.
    QDateTime made() const;
    // Made later, as far as the names tell: by date, time and number; a plain name is the oldest.
    bool newerThan(const NameStamp& other) const;
    bool operator==(const NameStamp&) const = default;
};

struct ReadBackupName {
    QString fileName; // the name of the file this is a backup of
    NameStamp stamp;
};

// Reads the program's own backup names exactly, with their stamps written in the locale the
// program runs in or in English; any other name is none of its backups.
class BackupNameReader {
public:
    explicit BackupNameReader(const QLocale& locale);

    // A per-file copy's name (BackupFileName with any form and number).
    std::optional<ReadBackupName> readCopyName(QStringView name) const;
    // An archive's name (ArchiveFileName with any form and number).
    std::optional<NameStamp> readArchiveName(QStringView name) const;

private:
    // What a locale writes into a stamp, taken from its own formatting.
    struct StampTexts {
        std::array<QString, 12> months;
        QString am;
        QString pm;
        char16_t zero = u'0';
    };
    static StampTexts textsOf(const QLocale& locale);
    std::optional<NameStamp> readStamp(QStringView body, QStringView& fileName) const;
    static std::optional<QDate> readDate(const StampTexts& texts, QStringView& rest);
    static std::optional<QTime> readTime(const StampTexts& texts, QStringView& rest);

    QList<StampTexts> m_texts; // the locale's, then English where it writes otherwise
};
