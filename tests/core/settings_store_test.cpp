#include "core/failure.h"
#include "core/settings_store.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnvironment::resetSettings(); }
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
