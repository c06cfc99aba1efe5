/*
 * Exercises the platform helpers. ResolveTemporaryFolder takes the folder named by TEMP, but moves
 * into a per-user subfolder created with mode 0700 when others could put names in TEMP.
 * PrivateTemporaryFolder creates or reuses that subfolder and refuses it if it is a link, not a
 * folder, open to others or owned by another user. RemoveRegularFilesIn deletes only the plain
 * files at the top of a folder, never through a link. FileAttributes derives attribute bits from
 * the name, the permissions and the kind of node. Tests that change TEMP put it back straight
 * after the call, before any assertion can end the test early.
 */
#include "core/platform.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// With the environment as the test support leaves it, the folder must be usable and equal to the
// test temp folder; the error text explains any failure.
TEST(PlatformTest, TemporaryFolderComesFromTemp) {
    const TemporaryFolder folder = ResolveTemporaryFolder();
    EXPECT_TRUE(folder.usable()) << folder.error.toStdString();
    EXPECT_EQ(folder.path, TestEnvironment::tempFolder());
}

// A TEMP that anyone else could put names in is used through its private per-user folder.
TEST(PlatformTest, ASharedTempIsUsedThroughItsPrivateFolder) {
    // mode is applied to the TEMP folder, othersOwn hands it to another user first, and shared
    // says whether the private subfolder is expected.
    struct Case {
        const char* what;
        mode_t mode;
        bool othersOwn;
        bool shared;
    };
    // Read access for others does not make TEMP shared. Group write does, and so does the sticky
    // bit alone, even with no write access for others.
    QList<Case> cases = {
        {"this user's only", 0700, false, false},
        {"readable by others", 0755, false, false},
        {"sticky and open to all, as /tmp", 01777, false, true},
        {"writable by the group", 0770, false, true},
        {"sticky only", 01700, false, true},
    };
    // Only the superuser can give a folder to another user, so that case runs only as root.
    if (::geteuid() == 0)
        cases.append({"another user's", 0755, true, true});
    const QByteArray savedTemp = qgetenv("TEMP");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString temp = dir.filePath("temp");
        QDir().mkpath(temp);
        ::chmod(QFile::encodeName(temp).constData(), c.mode);
        if (c.othersOwn) {
            ASSERT_EQ(::chown(QFile::encodeName(temp).constData(), 65534, 65534), 0);
        }
        // The trailing slash is deliberate: the non-shared case expects the path back without it.
        qputenv("TEMP", QFile::encodeName(temp + "/"));
        const TemporaryFolder folder = ResolveTemporaryFolder();
        // TEMP is restored before the ASSERT below, which would leave the test early.
        qputenv("TEMP", savedTemp);
        ASSERT_TRUE(folder.usable()) << folder.error.toStdString();
        EXPECT_TRUE(folder.namedByTemp);
        if (!c.shared) {
            EXPECT_EQ(folder.path, temp);
            continue;
        }
        // The subfolder name ends in the real user id, so uid 1000 gives a name ending in "-1000".
        EXPECT_EQ(folder.path, temp + QStringLiteral("/tallowick-%1").arg(::getuid()));
        struct stat info {};
        // lstat, not stat, so a link to a folder would fail the S_ISDIR check instead of passing
        // as a folder.
        ASSERT_EQ(::lstat(QFile::encodeName(folder.path).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }

    // A private folder planted there by someone else is refused, not used.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString temp = dir.filePath("temp");
    QDir().mkpath(temp);
    ::chmod(QFile::encodeName(temp).constData(), 01777);
    // The planted link has exactly the name the resolver looks for and points at a folder this
    // user owns. It must still be refused because it is a link.
    QFile::link(elsewhere.path(), temp + QStringLiteral("/tallowick-%1").arg(::getuid()));
    qputenv("TEMP", QFile::encodeName(temp));
    const TemporaryFolder folder = ResolveTemporaryFolder();
    qputenv("TEMP", savedTemp);
    EXPECT_FALSE(folder.usable());
    EXPECT_TRUE(folder.error.contains("it is a symbolic link")) << folder.error.toStdString();
}

// The close-time clean-up of the work folder: its plain files go, nothing else, and nothing is
// reached through a link.
TEST(PlatformTest, RemovingRegularFilesNeverFollowsALink) {
    // The victim folder holds the file that every link below points to; it must come through
    // untouched.
    QTemporaryDir dir;
    QTemporaryDir victim;
    writeFile(victim.filePath("precious.txt"), "mine");
    const QString work = dir.filePath("work");
    writeFile(work + "/gathered.txt", "x");
    writeFile(work + "/no extension", "x");
    writeFile(work + "/.hidden", "x");
    writeFile(work + "/sub/inner.txt", "x");
    QFile::link(victim.filePath("precious.txt"), work + "/file link");
    QFile::link(victim.path(), work + "/folder link");
    RemoveRegularFilesIn(work);
    // The regular files go, hidden and extensionless ones included. The links and the subfolder
    // stay, and the clean-up does not go down into sub.
    EXPECT_EQ(
        QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDir::Name),
        (QStringList{"file link", "folder link", "sub"}));
    EXPECT_EQ(readFile(work + "/sub/inner.txt"), "x");

    // The work folder itself planted as a link, or as another user's folder.
    const QString planted = dir.filePath("planted");
    // The work folder passed in is itself a link, so nothing it leads to may be removed.
    QFile::link(victim.path(), planted);
    RemoveRegularFilesIn(planted);
    if (::geteuid() == 0) {
        const QString theirs = dir.filePath("theirs");
        writeFile(theirs + "/their.txt", "theirs");
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        RemoveRegularFilesIn(theirs);
        EXPECT_EQ(readFile(theirs + "/their.txt"), "theirs");
    }
    // This check of the victim covers both the links inside work and the planted work folder.
    EXPECT_EQ(QDir(victim.path()).entryList(QDir::Files), QStringList{"precious.txt"});
    EXPECT_EQ(readFile(victim.filePath("precious.txt")), "mine");
}

// The folder must be created owned by the current user with mode 0700, and a second call must
// accept the folder it finds already there.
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

// Each case plants something at the exact path PrivateTemporaryFolder will use. The refusal's
// error must name that path.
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

// A plain file is archive only and a leading dot adds hidden. Owner read-only permission adds
// read-only, a directory gets directory instead of archive, and a missing path gives -1.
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
