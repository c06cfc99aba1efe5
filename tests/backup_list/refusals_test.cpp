/*
 * Checks the message Refusals builds for paths that could not go on the backup list: with few
 * refusals each path is named with its reason, and with many only counts per reason are given.
 */
#include "backup_list/refusals.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(RefusalsTest, NamesAFewAndCountsMany) {
    const QString semicolon = "its path contains \";\", which the list cannot store";
    struct Case {
        int badNames;
        int semicolons;
        QString message;
    };
    // Entries are separated by \r\r, and bad names come before semicolon refusals. With two
    // refusals each is named; with twelve there is only the total and one count per reason. Counts
    // go through QLocale, so 1500 takes the locale's grouping.
    const Case cases[] = {
        {0, 0, ""},
        {1, 0, "/bad0\r\rwas not added because it has bad characters in the filename."},
        {1, 1,
         "/bad0\r\rwas not added because it has bad characters in the filename.\r\r/semi;0\r\r"
         "was not added because " +
             semicolon + "."},
        {3, 9,
         "12 files were not added:\r3 because it has bad characters in the filename.\r9 because " +
             semicolon + "."},
        {1500, 0,
         QLocale().toString(1500) + " files were not added:\r" + QLocale().toString(1500) +
             " because it has bad characters in the filename."},
    };
    for (const Case& c : cases) {
        Refusals refusals;
        QStringList bad;
        for (int i = 0; i < c.badNames; ++i)
            bad.append(QStringLiteral("/bad%1").arg(i));
        refusals.addBadNames(bad);
        for (int i = 0; i < c.semicolons; ++i)
            refusals.add(QStringLiteral("/semi;%1").arg(i), refusalReason(AddRefusal::Semicolon));
        EXPECT_EQ(refusals.isEmpty(), c.message.isEmpty());
        EXPECT_EQ(refusals.message(), c.message) << c.badNames << " " << c.semicolons;
    }
}
