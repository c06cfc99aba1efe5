#include "core/failure.h"
#include "core/platform.h"
#include "core/settings_store.h"
#include "support/loop_drive.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnvironment::resetSettings();
        removeAsideCopies();
    }
    void TearDown() override { removeAsideCopies(); }

    static QStringList asideCopies() {
        return QDir(TestEnvironment::configFolder() + "/Quennel")
            .entryList({"Tallowick.conf.unreadable-*"}, QDir::Files);
    }
    static void removeAsideCopies() {
        for (const QString& name : asideCopies())
            QFile::remove(TestEnvironment::configFolder() + "/Quennel/" + name);
    }
};

TEST_F(SettingsStoreTest, MissingKeyGivesDefaultAndEmptyValueStaysEmpty) {
    SettingsStore store;
    EXPECT_EQ(store.read("OftenIndex", "6"), "6");
    EXPECT_EQ(store.read("Files"), "");
    store.write("Path", "");
    EXPECT_EQ(store.read("Path", "/home/desktop/"), "");
    store.write("Path", "/data/backups/");
    EXPECT_EQ(store.read("Path", "/home/desktop/"), "/data/backups/");
}

TEST_F(SettingsStoreTest, WritesReachTheRealFileAtOnceUnderTheGroup) {
    SettingsStore store;
    store.write("Include Date", "On");
    store.write("Files", "/a/b.txt;/c d/e.txt;");
    const QByteArray file = readFile(TestEnvironment::settingsFile());
    EXPECT_TRUE(file.contains("[Tallowick]")) << file.toStdString();
    // A second store, as a second running copy would open it, sees the values.
    SettingsStore other;
    EXPECT_EQ(other.read("Include Date"), "On");
    EXPECT_EQ(other.read("Files"), "/a/b.txt;/c d/e.txt;");
}

TEST_F(SettingsStoreTest, TextsSurviveVerbatim) {
    SettingsStore store;
    const QStringList texts = {"On",
                               "off",
                               " leading space",
                               "a,b,c",
                               "semi;colons;",
                               "quote \" and = sign",
                               "ünïcödé ✓",
                               "line\nbreak",
                               "@Variant(fake)",
                               QString(70000, QLatin1Char('x'))};
    for (const QString& text : texts) {
        store.write("Path", text);
        SettingsStore reread;
        EXPECT_EQ(reread.read("Path"), text);
    }
}

TEST_F(SettingsStoreTest, HandEditedValuesAreReadAsText) {
    TestEnvironment::writeSettingsFile("[Tallowick]\nPath=/a,/b\nOftenIndex=abc\n");
    SettingsStore store;
    EXPECT_EQ(store.read("Path"), "/a,/b");
    EXPECT_EQ(store.read("OftenIndex", "6"), "abc");
}

TEST_F(SettingsStoreTest, AWriteThatCannotReachTheDiskThrowsAndKeepsTheOldFile) {
    SettingsStore store;
    store.write("Path", "/kept/");
    const QByteArray before = readFile(TestEnvironment::settingsFile());
    // Put a plain file where the settings folder must be: no user, root included, can write.
    const QString folder = TestEnvironment::configFolder() + "/Quennel";
    const QString aside = folder + ".aside";
    ASSERT_TRUE(QDir().rename(folder, aside));
    writeFile(folder, "not a folder");
    EXPECT_THROW(store.write("Path", "/lost/"), Failure);
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    EXPECT_EQ(readFile(TestEnvironment::settingsFile()), before);
}

// QSettings reads such files leniently but rewrites them without the lines it could not parse.
TEST_F(SettingsStoreTest, AFileThatCannotBeParsedIsCopiedAsideBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        QByteArray contents;
        const char* files; // the "Files" value that could still be read
    };
    const QByteArray group = "[Tallowick]\nFiles=\"/a.txt;/b c.txt;\"\nPath=/p/\n";
    const Case cases[] = {
        {"a stray line before the group", "garbage\n" + group, "/a.txt;/b c.txt;"},
        {"a stray line in the group", group + "stray line\n", "/a.txt;/b c.txt;"},
        {"a group header without its bracket", "[Tallowick\nFiles=/a.txt\n", "/a.txt"},
        {"a byte-order mark", "\xef\xbb\xbf" + group, "/a.txt;/b c.txt;"},
        {"nothing readable", QByteArray("\0\0\0\0\n", 5), "<missing>"},
    };
    const QString file = TestEnvironment::settingsFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAsideCopies();
        TestEnvironment::writeSettingsFile(c.contents);
        {
            SettingsStore store;
            const QStringList aside = asideCopies();
            ASSERT_EQ(aside.size(), 1);
            const QString asidePath = QFileInfo(file).absolutePath() + "/" + aside.first();
            EXPECT_EQ(readFile(asidePath), c.contents);
            EXPECT_TRUE(aside.first().contains(QRegularExpression(R"(\.unreadable-\d{8}-\d{6}$)")));
            const QString problem = store.startUpProblem();
            EXPECT_TRUE(problem.contains(file + "\n")) << problem.toStdString();
            EXPECT_TRUE(problem.contains(asidePath + "\n")) << problem.toStdString();
            EXPECT_EQ(store.read("Files", "<missing>"), c.files);
            store.write("Check1", "1");
        }
        // The file written in its place is a good one, with what could be read.
        SettingsStore again;
        EXPECT_TRUE(again.startUpProblem().isEmpty()) << again.startUpProblem().toStdString();
        EXPECT_EQ(again.read("Files", "<missing>"), c.files);
        EXPECT_EQ(again.read("Check1"), "1");
        EXPECT_EQ(asideCopies().size(), 1);
    }
}

// Nothing can be copied from a file that cannot be read, so nothing may be written over it:
// changes live until the program ends.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsLeftAsItIs) {
    const QString file = TestEnvironment::settingsFile();
    const auto expectLeftAlone = [&](const std::function<bool()>& untouched) {
        SettingsStore store;
        const QString problem = store.startUpProblem();
        EXPECT_TRUE(problem.contains(file + "\n")) << problem.toStdString();
        EXPECT_TRUE(problem.contains("changes made now are not saved"));
        EXPECT_EQ(store.read("Path", "/default/"), "/default/");
        EXPECT_NO_THROW(store.write("Path", "/new/"));
        EXPECT_EQ(store.read("Path"), "/new/");
        EXPECT_TRUE(store.contains("Path"));
        EXPECT_TRUE(untouched());
        EXPECT_TRUE(asideCopies().isEmpty());
    };
    {
        SCOPED_TRACE("a folder in its place");
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkpath(file + "/inside"));
        expectLeftAlone([&] {
            return QDir(file).entryList(QDir::NoDotAndDotDot | QDir::AllEntries) ==
                   QStringList{"inside"};
        });
        QDir(file).removeRecursively();
    }
    if (::geteuid() != 0) { // permissions do not stop the superuser
        SCOPED_TRACE("no permission to read");
        const QByteArray contents = "[Tallowick]\nPath=/kept/\n";
        TestEnvironment::writeSettingsFile(contents);
        ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner));
        expectLeftAlone([&] {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            const bool same = readFile(file) == contents;
            QFile::setPermissions(file, QFile::WriteOwner);
            return same;
        });
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(SettingsStoreTest, AFileSpoiltWhileRunningIsNotWrittenOver) {
    SettingsStore store;
    store.write("Path", "/kept/");
    const QByteArray spoilt = "garbage\n[Tallowick]\nPath=/kept/\n";
    writeFile(TestEnvironment::settingsFile(), spoilt);
    EXPECT_THROW(store.write("Path", "/lost/"), Failure);
    EXPECT_EQ(readFile(TestEnvironment::settingsFile()), spoilt);
}

namespace {
// The file's identity on the disk: a write through a new file changes it.
ino_t InodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

// A store changes the one line of its value and leaves the rest of the file as it is (QSettings
// would write every value anew, sorted, without the comments); one that changes nothing does not
// write at all. What another running copy writes meanwhile is kept, and read.
TEST_F(SettingsStoreTest, AStoreChangesOnlyItsOwnLine) {
    const QString file = TestEnvironment::settingsFile();
    const QByteArray others = "\n[Junk]\nb=2\na=1\n";
    TestEnvironment::writeSettingsFile("[Tallowick]\nZeta=1\n; note\nPath=/old/\n" + others);
    SettingsStore store;
    store.write("Path", "/new/");
    store.write("Check1", "1");
    EXPECT_EQ(readFile(file), "[Tallowick]\nZeta=1\n; note\nPath=/new/\nCheck1=1\n" + others);
    EXPECT_EQ(store.read("Path"), "/new/");

    const ino_t written = InodeOf(file);
    store.write("Path", "/new/");
    EXPECT_EQ(InodeOf(file), written);

    // Another running copy writes, by its own store and by hand.
    SettingsStore other;
    EXPECT_EQ(other.read("Check1"), "1");
    other.write("Zeta", "2");
    EXPECT_EQ(store.read("Zeta"), "2");
    writeFile(file, readFile(file).replace("Check1=1", "Check1=7"));
    EXPECT_EQ(store.read("Check1"), "7");
    store.write("Path", "/newer/");
    // A value only QSettings can write takes the others with it.
    store.write("Extension", "line\nbreak");
    SettingsStore reread;
    const QList<std::pair<QString, QString>> expected = {
        {"Zeta", "2"}, {"Check1", "7"}, {"Path", "/newer/"}, {"Extension", "line\nbreak"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reread.read(key), value) << key.toStdString();
}

TEST(WholeNumberTest, ConvertsOrFailsLikeASixteenBitConversion) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case good[] = {{"6", 6},  {"1", 1},         {" 15 ", 15},       {"-3", -3},
                         {"+2", 2}, {"32767", 32767}, {"-32768", -32768}, {"007", 7}};
    for (const Case& c : good)
        EXPECT_EQ(toWholeNumber(c.text), c.expected) << c.text;
    for (const char* bad :
         {"", "abc", "1.5", "2x", "-", "32768", "-32769", "99999999999999999999", "１"})
        EXPECT_THROW(toWholeNumber(bad), Failure) << bad;
}

// A first settings file on a full drive: QSettings leaves it empty and reports no error; the
// store says the setting was not saved, and why, in the system's words.
TEST_F(SettingsStoreTest, AFullDiskIsNamedWhenASettingCannotBeWritten) {
    const QString root = TestEnvironment::root() + "/full-drive";
    LoopDrive drive(root + "/mount", root + "/drive.img");
    if (!drive.made())
        GTEST_SKIP() << LoopDrive::whyNot();
    const auto restore = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           TestEnvironment::configFolder());
    });
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/mount");
    // Filled to the last block, as root may fill it.
    QFile filler(root + "/mount/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    SettingsStore store;
    try {
        store.write("Path", QString(8192, QLatin1Char('p')));
        FAIL() << "a setting was said to be written to a full disk";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.description().contains(DiskFullText()))
            << failure.description().toStdString();
    }
}
