#include "core/platform.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

TEST(PlatformTest, TemporaryFolderComesFromTemp) {
    const TemporaryFolder folder = ResolveTemporaryFolder();
    EXPECT_TRUE(folder.usable()) << folder.error.toStdString();
    EXPECT_EQ(folder.path, TestEnvironment::tempFolder());
}

TEST(PlatformTest, PrivateTemporaryFolderIsCreatedForThisUserOnly) {
    QTemporaryDir systemTemp;
    const TemporaryFolder folder = PrivateTemporaryFolder(systemTemp.path());
    ASSERT_TRUE(folder.usable()) << folder.error.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_TRUE(PrivateTemporaryFolder(systemTemp.path()).usable()); // found again
}

TEST(PlatformTest, PrivateTemporaryFolderIsRefusedWhenUnsafe) {
    struct Case {
        const char* what;
        std::function<void(const QString& path, const QString& elsewhere)> prepare;
    };
    QList<Case> cases = {
        {"symbolic link",
         [](const QString& path, const QString& elsewhere) { QFile::link(elsewhere, path); }},
        {"not a folder", [](const QString& path, const QString&) { writeFile(path, "x"); }},
        {"open to others",
         [](const QString& path, const QString&) {
             QDir().mkpath(path);
             ::chmod(QFile::encodeName(path).constData(), 0777);
         }},
    };
    // Only root can give a folder away; here that is how another user's folder comes about.
    if (::geteuid() == 0)
        cases.append({"another user's", [](const QString& path, const QString&) {
                          QDir().mkpath(path);
                          ::chmod(QFile::encodeName(path).constData(), 0700);
                          ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
                      }});
    for (const Case& c : cases) {
        QTemporaryDir systemTemp;
        QTemporaryDir elsewhere;
        const QString path = systemTemp.filePath(QStringLiteral("tallowick-%1").arg(::getuid()));
        c.prepare(path, elsewhere.path());
        const TemporaryFolder folder = PrivateTemporaryFolder(systemTemp.path());
        EXPECT_FALSE(folder.usable()) << c.what;
        EXPECT_TRUE(folder.error.contains(path)) << folder.error.toStdString();
    }
}

TEST(PlatformTest, AttributesAreEmulated) {
    QTemporaryDir dir;
    writeFile(dir.filePath("plain.txt"), "x");
    writeFile(dir.filePath(".dotfile"), "x");
    writeFile(dir.filePath(".readonly"), "x");
    QFile::setPermissions(dir.filePath(".readonly"), QFileDevice::ReadOwner);
    QDir().mkpath(dir.filePath(".hiddendir"));
    EXPECT_EQ(FileAttributes(dir.filePath("plain.txt")), AttrArchive);
    EXPECT_EQ(FileAttributes(dir.filePath(".dotfile")), AttrHidden | AttrArchive); // 34
    EXPECT_EQ(FileAttributes(dir.filePath(".readonly")), AttrHidden | AttrArchive | AttrReadOnly);
    EXPECT_EQ(FileAttributes(dir.filePath(".hiddendir")), AttrHidden | AttrDirectory);
    EXPECT_EQ(FileAttributes(dir.filePath("missing")), -1);
}
