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
        EXPECT_TRUE(LoadBackupList(list, c.stored).isEmpty());
        EXPECT_EQ(list.entries(), c.rows) << c.stored;
        EXPECT_EQ(SaveBackupList(list), c.savedAgain) << c.stored;
    }
}

TEST(BackupListModelTest, RefusesSemicolonsAndEntriesPastTheBound) {
    BackupListModel list;
    EXPECT_EQ(list.AddBackupEntry("/a;b.txt"), AddRefusal::Semicolon);
    EXPECT_EQ(list.count(), 0);

    QStringList many;
    for (int i = 0; i < BackupListModel::kMaxEntries + 2; ++i)
        many << QStringLiteral("/f%1").arg(i);
    const auto refused = list.addBackupEntries(many);
    EXPECT_EQ(list.count(), BackupListModel::kMaxEntries);
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0].reason, AddRefusal::ListFull);
    EXPECT_EQ(refused[1].path, many.last());
    EXPECT_EQ(list.AddBackupEntry("/one-more"), AddRefusal::ListFull);
    EXPECT_FALSE(refusalReason(AddRefusal::ListFull).isEmpty());
    // The bound holds on a restore too, and the stored text is not cut silently.
    BackupListModel restored;
    EXPECT_EQ(LoadBackupList(restored, SaveBackupList(list) + "/extra;").size(), 1);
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
