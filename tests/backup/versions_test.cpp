/*
 * Checks that names the program makes for backups read back, and that versions of a file are found
 * and shown. BackupFileName and ArchiveFileName build names that a BackupNameReader for a locale
 * must parse back to the same file name and stamp. FindVersions gathers copies from the backup
 * folder and the file's own folder, plus members of archives that zip runs made, sorted by content
 * time. BackupFolder reads a folder once and answers for many files. VersionsSession does the
 * finding and restoring on its own thread behind a table model.
 */
#include "backup/backup_folder.h"
#include "backup/backup_names.h"
#include "backup/versions.h"
#include "backup/versions_session.h"
#include "backup_test_support.h"
#include "core/failure.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Second locale for the tests, whose month abbreviations ("Dez.", "März", "Mai") differ from
// English.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// A content time with a fraction of a second that an archive keeps (tenths of microseconds).
QDateTime contentTime(int minute) {
    // The 250 ms fraction makes the tests check that content times keep sub-second precision;
    // minute 2, for example, gives 09:02:07.250 on 3 November 2026.
    return QDateTime(QDate(2026, 11, 3), QTime(9, minute, 7, 250));
}

// Milliseconds since the epoch times one million, to compare with BackupVersion::modified in
// nanoseconds; 09:02:07.250 keeps its 250,000,000 ns tail.
qint64 nanoseconds(const QDateTime& time) {
    return time.toMSecsSinceEpoch() * 1000000;
}

// An ASSERT here only leaves this helper on failure, not the calling test; the time is set while
// the file is open, and QFile closes it when it goes out of scope.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// One line per version, for example "Backup.zip : report.doc (maybe another's)" for an archive
// member that may belong to another listed file.
QString describe(const BackupVersion& version) {
    QString text = FileNameOf(version.path);
    if (!version.member.isEmpty())
        text += " : " + version.member;
    if (version.mayBeOtherEntry)
        text += " (maybe another's)";
    return text;
}

// Keeps the list's order, so comparing against an expected list also checks the sort.
QStringList described(const VersionList& list) {
    QStringList lines;
    for (const BackupVersion& version : list.versions)
        lines.append(describe(version));
    return lines;
}
} // namespace

// Every name the program makes reads back as what it was made from, in each form, with
// numbers, in locales with their own month names, markers and digits.
TEST(BackupNamesTest, ReadsBackEveryNameTheProgramMakes) {
    // Arabic and Chinese are here for their own digits and day-part markers, which the reader must
    // still parse.
    const QList<QLocale> locales = {kEnglish, kGerman, QLocale(QLocale::Spanish, QLocale::Spain),
                                    QLocale(QLocale::Arabic, QLocale::Egypt),
                                    QLocale(QLocale::Chinese, QLocale::China)};
    // Awkward names: no extension, a double extension, an inner dot, one already numbered, a
    // trailing dot, the marker word itself, and a name that already looks like a stamped backup.
    const QStringList fileNames = {"report.doc", "README",     "report.tar.gz",
                                   "a. b",       "x (2).txt",  "archive.",
                                   "Backup",     "Backup.zip", "Dec 7 2026.doc Backup"};
    const QList<QDateTime> times = {QDateTime(QDate(2026, 12, 7), QTime(1, 55, 42)),
                                    QDateTime(QDate(2026, 12, 7), QTime(0, 5, 0)),
                                    QDateTime(QDate(2027, 5, 31), QTime(12, 0, 9)),
                                    QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59))};
    for (const QLocale& locale : locales) {
        const BackupNameReader reader(locale);
        for (const QString& fileName : fileNames) {
            for (const StampForm form :
                 {StampForm::None, StampForm::DateOnly, StampForm::DateAndTime}) {
                for (const QDateTime& time : times) {
                    for (const int number : {1, 2, 12}) {
                        const bool stamp = form != StampForm::None;
                        // Unstamped names carry no number, so only number 1 is tried for them; 12
                        // checks a two-digit number.
                        if (!stamp && number > 1)
                            continue;
                        const QString name =
                            BackupFileName(fileName, stamp, form, time, locale, number);
                        const auto read = reader.readCopyName(name);
                        ASSERT_TRUE(read) << name.toStdString();
                        EXPECT_EQ(read->fileName, fileName) << name.toStdString();
                        EXPECT_EQ(read->stamp.form, form) << name.toStdString();
                        EXPECT_EQ(read->stamp.number, number) << name.toStdString();
                        // The date is compared only when a stamp was written, and the time only in
                        // the date-and-time form.
                        if (stamp) {
                            EXPECT_EQ(read->stamp.date, time.date()) << name.toStdString();
                        }
                        if (form == StampForm::DateAndTime) {
                            EXPECT_EQ(read->stamp.time, time.time()) << name.toStdString();
                        }
                        // The archive name with the same stamp must give the same stamp back and
                        // must not read as a copy name, so copies and archives never mix.
                        const QString archive = ArchiveFileName(stamp, form, time, locale, number);
                        const auto archiveStamp = reader.readArchiveName(archive);
                        ASSERT_TRUE(archiveStamp) << archive.toStdString();
                        EXPECT_EQ(*archiveStamp, read->stamp) << archive.toStdString();
                        EXPECT_FALSE(reader.readCopyName(archive)) << archive.toStdString();
                    }
                }
            }
        }
    }
}

// A name only like the program's is not a backup, nor is another file's backup this file's.
TEST(BackupNamesTest, LookAlikesAreNotBackups) {
    // One name and what it should read as, so a single loop covers both rejections and
    // acceptances.
    struct Case {
        QString name;
        QString fileName; // what it reads as; empty: not a backup
    };
    const QList<Case> cases = {
        {"report.doc Backup notes.doc", ""},
        {"report.doc Backup (2).doc", ""}, // the plain name is never numbered
        {"report.doc Backup.txt", ""},
        {"report.doc Backup", ""},
        {"report Backup.doc", ""},
        {"report.doc Dec 07 2026.doc", ""},
        {"report.doc Dec 7 26.doc", ""},
        {"report.doc Dec 32 2026.doc", ""},
        {"report.doc Feb 29 2026.doc", ""},
        {"report.doc Dec  7 2026.doc", ""},
        {"report.doc dec 7 2026.doc", ""},
        {"report.doc December 7 2026.doc", ""},
        {"report.doc Dec 7 2026 (1).doc", ""},
        {"report.doc Dec 7 2026 (02).doc", ""},
        {"report.doc Dec 7 2026 (2.doc", ""},
        {"report.doc Date Dec 7 2026 Time 13 05 09 PM.doc", ""},
        {"report.doc Date Dec 7 2026 Time 00 05 09 AM.doc", ""},
        {"report.doc Date Dec 7 2026 Time 1 05 09 PM.doc", ""},
        {"report.doc Date Dec 7 2026 Time 01 05 09 pm.doc", ""},
        {"report.doc Date Dec 7 2026 Time 01 05 09.doc", ""},
        {"report.doc Dec 7 2026 Time 01 05 09 PM.doc", ""},
        {"report.doc Date Dec 7 2026.doc", ""},
        {"report.doc Dez. 7 2026.doc", ""}, // German, read in English only
        {"report.doc déc. 7 2026.doc", ""}, // French, never
        {"report.doc Dec 7 2026.doc", "report.doc"},
        {"Report.doc Dec 7 2026.doc", "Report.doc"},
        {"report.doc Backup.doc Backup.doc", "report.doc Backup.doc"},
        {"Backup Dec 7 2026.zip", ""},
        {" Backup", ""},
    };
    // English only, so the German and French month names below are rejected.
    const BackupNameReader reader(kEnglish);
    for (const Case& c : cases) {
        const auto read = reader.readCopyName(c.name);
        // An absent result maps to an empty string, letting one comparison cover both outcomes.
        EXPECT_EQ(read ? read->fileName : QString(), c.fileName) << c.name.toStdString();
    }
    // Archive look-alikes: wrong case, a numbered plain name, a doubled marker or extension, or a
    // prefix on the word.
    for (const QString name : {"backup.zip", "Backup.ZIP", "Backup (2).zip", "Backup Backup.zip",
                               "Backup Dec 7 2026.zip.zip", "MyBackup Dec 7 2026.zip"})
        EXPECT_FALSE(reader.readArchiveName(name)) << name.toStdString();
}

// German stamps are read under German settings, English ones under any.
TEST(BackupNamesTest, ReadsTheRunningLocaleAndEnglish) {
    // A German reader must accept German and English month names alike.
    const BackupNameReader german(kGerman);
    for (const QString name :
         {"report.doc Dez. 7 2026.doc", "report.doc Dec 7 2026.doc", "report.doc März 7 2026.doc",
          "report.doc Mar 7 2026.doc", "report.doc Date Dez. 7 2026 Time 01 55 42 PM.doc"}) {
        const auto read = german.readCopyName(name);
        ASSERT_TRUE(read) << name.toStdString();
        EXPECT_EQ(read->fileName, "report.doc");
    }
    EXPECT_EQ(german.readCopyName(u"report.doc März 7 2026.doc")->stamp.date, QDate(2026, 3, 7));
    // "01 55 42 PM" reads as 13:55:42 once made() joins date and time.
    EXPECT_EQ(
        german.readCopyName(u"report.doc Date Dez. 7 2026 Time 01 55 42 PM.doc")->stamp.made(),
        QDateTime(QDate(2026, 12, 7), QTime(13, 55, 42)));
    // An English reader refuses the German "März".
    EXPECT_FALSE(BackupNameReader(kEnglish).readCopyName(u"report.doc März 7 2026.doc"));
}

// Adds a helper that writes a file and sets its content time from a minute, so each version's
// place in the sort is known in advance.
class VersionsTest : public BackupTest {
protected:
    // A file in folder named name, with the given content time.
    QString version(const QString& folder, const QString& name, const QByteArray& content,
                    int minute) {
        const QString file = path(folder + "/" + name);
        writeFile(file, content);
        setModified(file, contentTime(minute));
        return file;
    }
};

// Every form in both places, numbered names among them, newest content first; what only looks
// like a version, another file's backups, links and things that are no regular file are left
// out.
TEST_F(VersionsTest, FindsEveryFormInBothPlaces) {
    // Each version gets its own minute, so the expected order follows from the minutes alone.
    BackupOptions o = options();
    const QString report = source("report.doc", "now");
    o.entries = {report};
    version("dest", "report.doc Backup.doc", "plain", 1);
    version("dest", "report.doc Date Dec 7 2026 Time 01 55 42 AM.doc", "stamped", 2);
    version("dest", "report.doc Date Dec 7 2026 Time 01 55 42 AM (2).doc", "stamped twice", 3);
    version("src", "report.doc Dec 6 2026.doc", "day", 4);
    version("src", "report.doc Dec 6 2026 (3).doc", "day, third", 5);
    version("dest", "report.doc Backup notes.doc", "look-alike", 6);
    version("dest", "report.docx Backup.docx", "another file", 7);
    version("src", "Report.doc Backup.doc", "another file", 8);
    version("dest", "elsewhere", "a link's target", 9);
    // A symbolic link, a folder and a named pipe each carry a valid stamped name but are no
    // regular file, so none may be listed.
    ASSERT_TRUE(QFile::link(path("dest/elsewhere"), path("dest/report.doc Dec 1 2026.doc")));
    ASSERT_TRUE(QDir().mkpath(path("dest/report.doc Dec 2 2026.doc")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("dest/report.doc Dec 3 2026.doc")), 0600), 0);
    // A hard link to the file is the file itself, not a backup of it.
    ASSERT_TRUE(::link(QFile::encodeName(report),
                       QFile::encodeName(path("src/report.doc Dec 4 2026.doc"))) == 0);

    const VersionList list = FindVersions(report, o);
    // Sorted by content time, newest first: minutes 5, 4, 3, 2, 1. The Dec 6 copies come before
    // the Dec 7 ones, because the stamp date does not decide the order.
    EXPECT_EQ(
        described(list),
        (QStringList{"report.doc Dec 6 2026 (3).doc", "report.doc Dec 6 2026.doc",
                     "report.doc Date Dec 7 2026 Time 01 55 42 AM (2).doc",
                     "report.doc Date Dec 7 2026 Time 01 55 42 AM.doc", "report.doc Backup.doc"}));
    EXPECT_TRUE(list.problems.isEmpty()) << list.problems.join('\n').toStdString();
    // The top entry is minute 5; its size of 10 is the length of "day, third".
    const BackupVersion& day = list.versions.at(0);
    EXPECT_EQ(day.path, path("src/report.doc Dec 6 2026 (3).doc"));
    EXPECT_EQ(day.kind, VersionKind::Stamped);
    EXPECT_EQ(day.size, 10);
    EXPECT_EQ(day.modified, nanoseconds(contentTime(5)));
    EXPECT_EQ(day.stamp.number, 3);
    // A date-only stamp is made at midnight of that day.
    EXPECT_EQ(day.stamp.made(), QDateTime(QDate(2026, 12, 6), QTime(0, 0)));
    const BackupVersion& stamped = list.versions.at(3);
    EXPECT_EQ(stamped.stamp.made(), QDateTime(QDate(2026, 12, 7), QTime(1, 55, 42)));
    EXPECT_EQ(list.versions.at(4).kind, VersionKind::Plain);
    // A plain copy carries no stamp, so made() is invalid.
    EXPECT_FALSE(list.versions.at(4).stamp.made().isValid());
}

// Under German settings both German and English stamps are versions; in the backup folder as
// in the file's own, which may be the same folder, read once.
TEST_F(VersionsTest, GermanAndEnglishStamps) {
    // The backup folder is the file's own folder here, so each copy must appear once, not twice.
    BackupOptions o = options();
    const QString notes = source("notes.txt", "now");
    o.locale = kGerman;
    o.destinationFolder = path("src");
    version("src", "notes.txt Date Dez. 7 2026 Time 01 55 42 PM.txt", "german", 1);
    version("src", "notes.txt Date Dec 7 2026 Time 01 55 43 PM.txt", "english", 2);
    version("src", "notes.txt Mai 7 2026.txt", "german", 3);
    version("src", "notes.txt déc. 7 2026.txt", "french", 4);
    const VersionList list = FindVersions(notes, o);
    // Order by minutes 3, 2, 1; the French stamp is not read under German settings.
    EXPECT_EQ(described(list), (QStringList{"notes.txt Mai 7 2026.txt",
                                            "notes.txt Date Dec 7 2026 Time 01 55 43 PM.txt",
                                            "notes.txt Date Dez. 7 2026 Time 01 55 42 PM.txt"}));
}

// Members of the archives zip runs made: each entry's member under the name the gathering gave
// it; where two listed files share a name and an archive holds both, the version says it may be
// the other's; an archive made before the second was listed holds only the first's.
TEST_F(VersionsTest, FindsMembersOfRealArchives) {
    // The first run, with a date-and-time stamp, archives only the first file; its archive is
    // named from kNow.
    BackupOptions o = options();
    o.zipMode = true;
    const QString first = source("a/report.doc", "first, old");
    setModified(first, contentTime(1));
    o.entries = {first};
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    RecordingObserver observer;
    ASSERT_EQ(SaveAll(o, observer).problems, 0);

    // The second run is unstamped and archives both files; they share the base name report.doc, so
    // the gathering names the second member report_1.doc.
    const QString second = source("b/report.doc", "second");
    setModified(second, contentTime(2));
    writeFile(first, "first, new");
    setModified(first, contentTime(3));
    o.entries = {first, second};
    o.stamp = false;
    ASSERT_EQ(SaveAll(o, observer).problems, 0);

    const QString stamped = "Backup Date Dec 7 2026 Time 01 05 09 PM.zip";
    VersionList list = FindVersions(first, o);
    EXPECT_TRUE(list.problems.isEmpty()) << list.problems.join('\n').toStdString();
    // Backup.zip holds both same-named files, so its member may be the other's; the stamped
    // archive predates the second file and is certain.
    EXPECT_EQ(described(list), (QStringList{"Backup.zip : report.doc (maybe another's)",
                                            stamped + " : report.doc"}));
    EXPECT_EQ(list.versions.at(0).kind, VersionKind::ArchiveMember);
    // Content time and size of the newer content "first, new" (10 bytes), taken from the member,
    // not the archive file.
    EXPECT_EQ(list.versions.at(0).modified, nanoseconds(contentTime(3)));
    EXPECT_EQ(list.versions.at(0).size, 10);
    EXPECT_EQ(list.versions.at(1).modified, nanoseconds(contentTime(1)));
    EXPECT_EQ(list.versions.at(1).stamp.made(), kNow);

    // The second file appears only in Backup.zip, under its renamed member.
    list = FindVersions(second, o);
    EXPECT_EQ(described(list), QStringList{"Backup.zip : report_1.doc (maybe another's)"});
    EXPECT_EQ(list.versions.at(0).modified, nanoseconds(contentTime(2)));

    // A damaged archive is named, and the others still count.
    writeFile(path("dest/Backup Dec 1 2026.zip"), "not a zip");
    // The damaged archive adds one problem naming its path, while both good archives still give
    // their versions.
    list = FindVersions(first, o);
    EXPECT_EQ(list.versions.size(), 2);
    ASSERT_EQ(list.problems.size(), 1);
    EXPECT_TRUE(list.problems.at(0).startsWith(path("dest/Backup Dec 1 2026.zip") + ": "))
        << list.problems.at(0).toStdString();
}

// A folder read once answers for many files; a folder that cannot be read says why.
TEST_F(VersionsTest, OneReadOfAFolderForManyFiles) {
    // 50 files with three copies each, the second and third numbered (2) and (3).
    QDir().mkpath(path("many"));
    for (int i = 0; i < 50; ++i) {
        for (int copy = 1; copy <= 3; ++copy)
            writeFile(path(QStringLiteral("many/f%1.txt Date Dec 7 2026 Time 01 05 09 PM%2.txt")
                               .arg(i)
                               .arg(copy > 1 ? QStringLiteral(" (%1)").arg(copy) : QString())),
                      "x");
    }
    writeFile(path("many/Backup.zip"), "");
    const BackupFolder folder(path("many"), BackupNameReader(kEnglish));
    // The folder path comes back with a trailing slash.
    EXPECT_EQ(folder.folder(), path("many/"));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(folder.copiesOf(QStringLiteral("f%1.txt").arg(i)).size(), 3);
    EXPECT_TRUE(folder.copiesOf("f50.txt").isEmpty());
    ASSERT_EQ(folder.archives().size(), 1);
    EXPECT_EQ(folder.pathOf(folder.archives().at(0)), path("many/Backup.zip"));

    // Read for one file: its copies, and the archives, and no other file's.
    const BackupFolder one(path("many"), BackupNameReader(kEnglish), "f7.txt");
    EXPECT_EQ(one.copiesOf("f7.txt").size(), 3);
    EXPECT_TRUE(one.copiesOf("f8.txt").isEmpty());
    EXPECT_EQ(one.archives().size(), 1);

    // A missing folder reads as empty rather than failing.
    EXPECT_TRUE(BackupFolder(path("missing"), BackupNameReader(kEnglish)).archives().isEmpty());
    // Root ignores permission bits, so the unreadable-folder case runs only for other users; with
    // write-only permission the listing fails and a Failure is thrown.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(path("many"), QFileDevice::WriteOwner));
        EXPECT_THROW(BackupFolder(path("many"), BackupNameReader(kEnglish)), Failure);
        // Permissions are given back so the fixture can remove the folder.
        QFile::setPermissions(path("many"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
    }
}

// A session finds and restores on a thread of its own, one task at a time, and shows each version
// in the person's own date and number formats.
TEST_F(VersionsTest, ASessionWorksOnAThreadOfItsOwn) {
    BackupOptions o = options();
    const QString report = source("report.doc", "now");
    o.entries = {report};
    o.locale = kGerman;
    version("dest", "report.doc Date Dec 7 2026 Time 01 55 42 PM.doc", QByteArray(2048, 'x'), 2);
    version("dest", "report.doc Dec 6 2026.doc", "day", 1);
    VersionsSession session(report, o);
    QSignalSpy listed(&session, &VersionsSession::listed);
    // refresh starts the search and returns at once; while it runs a restore request is refused.
    ASSERT_TRUE(session.refresh(o));
    EXPECT_TRUE(session.isWorking());
    EXPECT_FALSE(session.restoreAsCopy(0)); // one task at a time
    ASSERT_TRUE(listed.wait(60000));
    EXPECT_FALSE(session.isWorking());

    const VersionTableModel& table = session.table();
    ASSERT_EQ(table.rowCount(), 2);
    const auto text = [&](int row, int column) {
        return table.data(table.index(row, column)).toString();
    };
    // Row 0 is the minute-2 version, shown in German short form; the fraction of the second is not
    // shown.
    EXPECT_EQ(text(0, VersionTableModel::Modified), "03.11.26 09:02:07");
    // 2048 bytes shown as 2 KiB with the German decimal comma.
    EXPECT_EQ(text(0, VersionTableModel::Size), "2,00 KiB");
    EXPECT_EQ(text(0, VersionTableModel::Made), "07.12.26 13:55:42");
    EXPECT_EQ(text(0, VersionTableModel::Where),
              path("dest/report.doc Date Dec 7 2026 Time 01 55 42 PM.doc"));
    // A date-only stamp shows no time.
    EXPECT_EQ(text(1, VersionTableModel::Made), "06.12.26");

    QSignalSpy restored(&session, &VersionsSession::restored);
    // Row 1 is the Dec 6 copy, whose content "day" the restored copy must hold, with an empty
    // problem text.
    ASSERT_TRUE(session.restoreAsCopy(1));
    ASSERT_TRUE(restored.wait(60000));
    const auto outcome = restored.at(0).at(0).value<RestoreOutcome>();
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(readFile(outcome.written), "day");
    EXPECT_FALSE(restored.at(0).at(1).toBool());
}
