#include "backup_list/backup_list_model.h"
#include "backup_list/ui/backup_list_view.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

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

// A failed backup marks every row of its path, in the list and for a screen reader, until the
// path backs up again or leaves the list.
TEST(BackupListModelTest, AFailedEntryIsMarkedUntilItBacksUpAgain) {
    BackupListModel list;
    QAbstractItemModelTester tester(&list);
    list.addBackupEntries({"/work/a.txt", "/work/b.txt", "/work/a.txt"});
    BackupListView view;
    view.setModel(&list);
    const auto markWidth = [&](int row) {
        return view.itemDelegate()->sizeHint(QStyleOptionViewItem(), list.index(row)).width();
    };
    const int plainWidth = markWidth(1);
    const auto marked = [&](int row) {
        const QModelIndex index = list.index(row);
        const bool shown = !index.data(BackupListModel::FailureRole).toString().isEmpty();
        EXPECT_EQ(markWidth(row) > plainWidth, shown) << row; // the sign takes room
        return shown;
    };
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    list.setBackupResult("/work/a.txt", "source file not found");
    EXPECT_EQ(changed.count(), 2); // both rows of the path
    EXPECT_TRUE(marked(0) && marked(2));
    EXPECT_FALSE(marked(1));
    EXPECT_EQ(list.index(0).data(Qt::ToolTipRole).toString(),
              "/work/a.txt\nLast backup failed: source file not found");
    EXPECT_EQ(list.index(2).data(Qt::AccessibleDescriptionRole).toString(),
              "Last backup failed: source file not found");
    EXPECT_EQ(list.index(1).data(Qt::ToolTipRole).toString(), "/work/b.txt");
    EXPECT_EQ(list.failureReason(2), "source file not found");

    changed.clear();
    list.setBackupResult("/work/a.txt", "source file not found"); // the same again: no change
    EXPECT_EQ(changed.count(), 0);
    list.setBackupResult("/work/a.txt", "Permission denied");
    EXPECT_EQ(list.failureReason(0), "Permission denied");

    list.exchangeTexts(0, 1); // the mark follows the path
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));

    list.setBackupResult("/work/a.txt", {});
    EXPECT_FALSE(marked(1) || marked(2));
    EXPECT_EQ(list.index(1).data(Qt::ToolTipRole).toString(), "/work/a.txt");

    // Taken off the list and added again, a path starts unmarked; a second row keeps it.
    list.setBackupResult("/work/b.txt", "source file not found");
    list.removeEntry(0);
    list.AddBackupEntry("/work/b.txt");
    EXPECT_FALSE(marked(2));
    list.setBackupResult("/work/a.txt", "source file not found");
    list.removeEntry(0);
    EXPECT_TRUE(marked(0));
    list.clear();
    list.AddBackupEntry("/work/a.txt");
    EXPECT_FALSE(marked(0));
}
