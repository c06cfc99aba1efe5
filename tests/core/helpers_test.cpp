#include "core/file_helpers.h"
#include "core/product_name.h"
#include "core/wildcard.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(HelpersTest, FileExistsForFilesAndFoldersOnly) {
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "a");
    EXPECT_TRUE(FileExists(dir.filePath("a.txt")));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath("missing.txt")));
    EXPECT_FALSE(FileExists(""));
}

TEST(HelpersTest, ForceDeleteFileRemovesPatternsAndReadOnlyFilesQuietly) {
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "b.doc", "noext", ".hidden"})
        writeFile(dir.filePath(name), "x");
    QDir().mkpath(dir.filePath("sub"));
    writeFile(dir.filePath("sub/keep.txt"), "x");
    writeFile(dir.filePath("locked.txt"), "x");
    QFile::setPermissions(dir.filePath("locked.txt"), QFileDevice::ReadOwner);

    ForceDeleteFile(dir.filePath("*.TXT")); // letter case does not matter
    EXPECT_FALSE(QFile::exists(dir.filePath("a.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("locked.txt")));
    EXPECT_TRUE(QFile::exists(dir.filePath("b.doc")));

    ForceDeleteFile(dir.filePath("*.*")); // every file, with or without a dot
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/keep.txt"))); // sub-folders are not touched

    ForceDeleteFile(dir.filePath("nothing-*.zip"));
    ForceDeleteFile(dir.filePath("missing.txt"));
    ForceDeleteFile(dir.filePath("no-such-folder/*.*"));
    ForceDeleteFile(dir.path()); // a folder is not a file
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST(HelpersTest, WildcardsFollowThePlatformRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "README", true},     {"*.*", ".hidden", true},
        {"*.txt", "A.TXT", true},    {"*.txt", "a.txt.bak", false},
        {"?.doc", "b.doc", true},    {"?.doc", "bb.doc", false},
        {"*.", "x.", true},          {"*", "anything", true},
        {"x*.txt", "xyz.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(HelpersTest, DropTrailingWord) {
    struct Case {
        const char* text;
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {"Backup Software", "Software", "Backup"},
        {"  Backup  Software", "Software", "Backup"},
        {"Backup Software ", "Software", "Backup Software "}, // the last word is empty
        {"Backup software", "Software", "Backup software"},   // letter case counts
        {"Tallowick", "Software", "Tallowick"},               // no space
        {"Tallowick Backup Tool", "", "Tallowick Backup"},    // empty word drops any last word
        {"", "Software", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropTrailingWord(c.text, c.word), c.expected) << c.text;
}

TEST(HelpersTest, StripFileNameChars) {
    EXPECT_EQ(StripFileNameChars("Tallowick"), "Tallowick");
    EXPECT_EQ(StripFileNameChars("Back-up (v1.2) Tool"), "Backupv12Tool");
    EXPECT_EQ(StripFileNameChars("$/\\*:?<>|#' .,\"()-+=%;}{\t"), "");
    EXPECT_EQ(StripFileNameChars("a_b~c!"), "a_b~c!");
}

TEST(HelpersTest, TitleFromProductNameCutsAtBlanks) {
    struct Case {
        const char* productName;
        const char* title;
    };
    const Case cases[] = {
        {"Tallowick", "Tallowick"},        // no blank: the name stands
        {"Tallowick Backup", "Tallowick"}, // one cut in any case
        {"Tallowick Backup Tool", "Tallowick Backup"},
        {"An Exceedingly Long Product Name For Backups Of Files Pro",
         "An Exceedingly Long Product Name For"}, // cut again while over 40 characters
        {"Averyveryveryveryveryverylongsingleword product name",
         "Averyveryveryveryveryverylongsingleword"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleFromProductName(c.productName), c.title) << c.productName;
    SetApplicationTitle();
    EXPECT_EQ(ApplicationTitle(), "Tallowick");
}
