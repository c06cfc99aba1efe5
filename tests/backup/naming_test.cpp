/*
 * Checks the backup naming helpers with exact string results: splitting a path into file name and
 * extension, adding a trailing separator, building plain, stamped and numbered backup and archive
 * names, formatting the general date-time text, and giving gathered files names of their own
 * through UniqueNameTable. Each test runs a table of cases through one helper and compares the
 * output. kEnglish is passed wherever a locale is taken, so month names and AM/PM are fixed.
 */
#include "backup/naming.h"
#include "backup/work_folder.h"
#include "backup_test_support.h"

#include <gtest/gtest.h>

TEST(NamingTest, PathPieces) {
    struct Case {
        QString path;
        PathStyle style;
        QString name;
        QString ext;
    };
    // ExtensionOf takes what follows the last dot anywhere in the path. A dot in a folder name
    // ("my.dir") with an undotted file therefore carries the rest of the path into the extension.
    // Only FileNameOf takes the path style.
    const QList<Case> cases = {
        {"C:\\Docs\\report.doc", PathStyle::Windows, "report.doc", "doc"},
        {"C:\\Docs\\report.tar.gz", PathStyle::Windows, "report.tar.gz", "gz"},
        {"C:\\my.dir\\README", PathStyle::Windows, "README", "dir\\README"},
        {"/home/ann/my.dir/README", PathStyle::Posix, "README", "dir/README"},
        {"report.doc", PathStyle::Posix, "report.doc", "doc"},
        {"", PathStyle::Posix, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path, c.style), c.name) << c.path.toStdString();
        EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path.toStdString();
    }
    EXPECT_EQ(EnsureTrailingSeparator("D:\\Backups", PathStyle::Windows), "D:\\Backups\\");
    EXPECT_EQ(EnsureTrailingSeparator("D:\\Backups\\", PathStyle::Windows), "D:\\Backups\\");
    EXPECT_EQ(EnsureTrailingSeparator("/backups", PathStyle::Posix), "/backups/");
    // An empty folder stays empty rather than becoming a bare separator.
    EXPECT_EQ(EnsureTrailingSeparator("", PathStyle::Posix), "");
}

TEST(NamingTest, BackupAndArchiveNames) {
    // early falls before noon, so its stamps read AM. The kNow cases show 13:05:09 written in
    // twelve-hour form as "01 05 09 PM".
    const QDateTime early(QDate(2026, 12, 7), QTime(1, 55, 42));
    struct Case {
        QString fileName; // empty: the archive
        bool stamp;
        StampForm form;
        QDateTime now;
        int number;
        QString expected;
    };
    // Plain names ignore both form and number: the last case, numbered 2, still gives "report.doc
    // Backup.doc". Stamping with StampForm::None gives an empty name. Only the last dotted part is
    // the extension, so "report.tar.gz" ends in ".gz". An undotted file gets no extension. The
    // archive uses "Backup" with ".zip".
    const QList<Case> cases = {
        {"report.doc", false, StampForm::DateAndTime, early, 1, "report.doc Backup.doc"},
        {"report.tar.gz", false, StampForm::None, early, 1, "report.tar.gz Backup.gz"},
        {"report.doc", true, StampForm::DateAndTime, early, 1,
         "report.doc Date Dec 7 2026 Time 01 55 42 AM.doc"},
        {"report.doc", true, StampForm::DateAndTime, kNow, 1,
         "report.doc Date Dec 7 2026 Time 01 05 09 PM.doc"},
        {"report.doc", true, StampForm::DateOnly, kNow, 1, "report.doc Dec 7 2026.doc"},
        {"report.doc", true, StampForm::None, kNow, 1, ""},
        {"README", false, StampForm::None, kNow, 1, "README Backup"},
        {"README", true, StampForm::DateAndTime, kNow, 1,
         "README Date Dec 7 2026 Time 01 05 09 PM"},
        {"README", true, StampForm::DateOnly, kNow, 1, "README Dec 7 2026"},
        {"", false, StampForm::DateAndTime, early, 1, "Backup.zip"},
        {"", true, StampForm::DateAndTime, early, 1, "Backup Date Dec 7 2026 Time 01 55 42 AM.zip"},
        {"", true, StampForm::DateOnly, early, 1, "Backup Dec 7 2026.zip"},
        // A taken stamped name: the number goes before the extension.
        {"report.tar.gz", true, StampForm::DateAndTime, kNow, 2,
         "report.tar.gz Date Dec 7 2026 Time 01 05 09 PM (2).gz"},
        {"README", true, StampForm::DateAndTime, kNow, 12,
         "README Date Dec 7 2026 Time 01 05 09 PM (12)"},
        {"", true, StampForm::DateAndTime, early, 3,
         "Backup Date Dec 7 2026 Time 01 55 42 AM (3).zip"},
        {"report.doc", false, StampForm::None, kNow, 2, "report.doc Backup.doc"},
    };
    for (const Case& c : cases) {
        // An empty fileName marks the archive case.
        const QString name =
            c.fileName.isEmpty()
                ? ArchiveFileName(c.stamp, c.form, c.now, kEnglish, c.number)
                : BackupFileName(c.fileName, c.stamp, c.form, c.now, kEnglish, c.number);
        EXPECT_EQ(name, c.expected);
    }
    // StampedName underlies both builders; with no form it returns an empty name, as in the
    // StampForm::None case above.
    EXPECT_EQ(StampedName("Backup", "zip", StampForm::None, kNow, kEnglish), "");
}

// Names made one after another, as a run makes them, each follow their own locale and second.
TEST(NamingTest, EachNameFollowsItsLocaleAndSecond) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The time and locale are passed on every call, so each name is built from only what it is
    // given.
    const auto name = [](const QDateTime& now, const QLocale& locale) {
        return BackupFileName("a.txt", true, StampForm::DateAndTime, now, locale);
    };
    EXPECT_EQ(name(kNow, kEnglish), "a.txt Date Dec 7 2026 Time 01 05 09 PM.txt");
    // Milliseconds are dropped: 900 ms later gives the same name, while a whole second later
    // changes it.
    EXPECT_EQ(name(kNow.addMSecs(900), kEnglish), "a.txt Date Dec 7 2026 Time 01 05 09 PM.txt");
    EXPECT_EQ(name(kNow.addSecs(1), kEnglish), "a.txt Date Dec 7 2026 Time 01 05 10 PM.txt");
    const QString inGerman = name(kNow, german);
    EXPECT_TRUE(inGerman.startsWith("a.txt Date Dez")) << inGerman.toStdString();
    // English again after the German call shows that no locale is carried from one name to the
    // next.
    EXPECT_EQ(name(kNow, kEnglish), "a.txt Date Dec 7 2026 Time 01 05 09 PM.txt");
    EXPECT_EQ(BackupFileName("a.txt", true, StampForm::DateOnly, kNow, kEnglish),
              "a.txt Dec 7 2026.txt");
}

TEST(NamingTest, GeneralDateTimeIsShortDateAndTimeWithSeconds) {
    EXPECT_EQ(GeneralDateTime(kNow, kEnglish), kNowText);
    // The German short date has a two-digit year, and the time is in 24-hour form with seconds.
    EXPECT_EQ(GeneralDateTime(kNow, QLocale(QLocale::German, QLocale::Germany)),
              "07.12.26 13:05:09");
}

TEST(NamingTest, GatheredFilesGetNamesOfTheirOwn) {
    struct Case {
        QStringList names;
        QStringList expected;
    };
    // A repeated name gets "_1" before its extension, and each further repeat extends the last one
    // given ("a_1.txt", then "a_1_2.txt"). Comparison ignores case, so "a.txt" collides with
    // "A.txt", and "a_1.TXT" with the "a_1.txt" already given. The characters * ? and newlines
    // become "_", as do leading spaces and trailing dots or spaces. A name that starts with a dot
    // has an empty stem, so its repeat is "_1.profile".
    const QList<Case> cases = {
        {{"a.txt", "a.txt", "a.txt", "a.txt"}, {"a.txt", "a_1.txt", "a_1_2.txt", "a_1_2_3.txt"}},
        {{"README", "README", "README"}, {"README", "README_1", "README_1_2"}},
        {{"A.txt", "a.txt", "a_1.TXT"}, {"A.txt", "a_1.txt", "a_1_1.TXT"}},
        {{"a*b?.txt", "a?b*.txt"}, {"a_b_.txt", "a_b__1.txt"}},
        {{"line\nbreak.txt"}, {"line_break.txt"}},
        // Control characters of both ranges go; other characters outside ASCII stay.
        {{QString::fromUtf8(" a\x7f\u0085\u00e9.txt. ")}, {QString::fromUtf8("_a__\u00e9.txt__")}},
        {{".profile", ".profile"}, {".profile", "_1.profile"}},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, so names collide only within that case.
        UniqueNameTable table;
        QStringList given;
        for (const QString& name : c.names)
            given.append(table.add(name));
        EXPECT_EQ(given, c.expected);
    }
}
