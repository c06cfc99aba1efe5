#include "backup_list/backup_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(BackupListModelTest, FilesTextRoundTrips) {
    struct Case {
        const char* stored;
        QStringList rows;
        const char* savedAgain;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"C:\\a.txt;C:\\b.txt;", {"C:\\a.txt", "C:\\b.txt"}, "C:\\a.txt;C:\\b.txt;"},
        {"/a.txt;;  ;/b.txt", {"/a.txt", "/b.txt"}, "/a.txt;/b.txt;"}, // blanks skipped
        {" /lead.txt;", {" /lead.txt"}, " /lead.txt;"},                // leading space kept
        {"/same.txt;/same.txt;", {"/same.txt", "/same.txt"}, "/same.txt;/same.txt;"},
        {"/x/ünï cödé.txt;", {"/x/ünï cödé.txt"}, "/x/ünï cödé.txt;"},
    };
    for (const Case& c : cases) {
        BackupListModel list;
        LoadBackupList(list, c.stored);
        EXPECT_EQ(list.entries(), c.rows) << c.stored;
        EXPECT_EQ(SaveBackupList(list), c.savedAgain) << c.stored;
    }
}

TEST(BackupListModelTest, RefusesSemicolonsAndKeepsEveryEntryOfALongList) {
    BackupListModel list;
    EXPECT_EQ(list.AddBackupEntry("/a;b.txt"), AddRefusal::Semicolon);
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(refusalReason(AddRefusal::Semicolon).isEmpty());

    // Past what a 16-bit count could hold: every entry comes back and is stored again.
    QString stored;
    for (int i = 0; i < 40000; ++i)
        stored += QStringLiteral("/f%1;").arg(i);
    LoadBackupList(list, stored);
    EXPECT_EQ(list.count(), 40000);
    EXPECT_EQ(list.AddBackupEntry("/one-more"), AddRefusal::None);
    const QString saved = SaveBackupList(list);
    EXPECT_EQ(saved.count(u';'), 40001);
    EXPECT_TRUE(saved == stored + "/one-more;"); // no print of a 300 KB text when it fails
}

TEST(BackupListModelTest, EditingKeepsAConsistentModel) {
    BackupListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&list, &BackupListModel::listChanged);
    list.addBackupEntries({"/a", "/b", "/c", "/d"});
    list.exchangeTexts(0, 3);
    EXPECT_EQ(list.entries(), QStringList({"/d", "/b", "/c", "/a"}));
    list.removeEntry(1);
    list.removeEntry(7); // no such row: nothing happens
    EXPECT_EQ(list.entries(), QStringList({"/d", "/c", "/a"}));
    EXPECT_EQ(list.data(list.index(2)).toString(), "/a");
    EXPECT_EQ(list.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "File(s) To Backup");
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(changed.count(), 4);
}
