/*
 * Table tests for small text helpers: matching file names against wildcards, dropping a trailing
 * word, removing characters from a file name and deriving a short application title from a product
 * name.
 */
#include "core/product_name.h"
#include "core/text_routines.h"
#include "core/wildcard.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A name matches "*.*" even without a dot, and letter case is ignored. A pattern must match the
// whole name, so "*.txt" does not match "a.txt.bak".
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

// The word must equal the last space-separated word exactly. Leading spaces and the spaces before
// the dropped word are trimmed, so "  Backup  Software" becomes "Backup".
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

// Punctuation, spaces and the tab in the list are removed, while '_', '~' and '!' stay.
TEST(HelpersTest, StripFileNameChars) {
    EXPECT_EQ(StripFileNameChars("Tallowick"), "Tallowick");
    EXPECT_EQ(StripFileNameChars("Back-up (v1.2) Tool"), "Backupv12Tool");
    EXPECT_EQ(StripFileNameChars("$/\\*:?<>|#' .,\"()-+=%;}{\t"), "");
    EXPECT_EQ(StripFileNameChars("a_b~c!"), "a_b~c!");
}

// A title is cut at its last blank once whenever there is a blank, then again while it is over 40
// characters. The long name goes from 57 characters to 53, 47, 44 and then 36, where it stops. The
// single long word is 39 characters, so one cut is enough.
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
    // SetApplicationTitle applies the same rule to the program's own product name.
    SetApplicationTitle();
    EXPECT_EQ(ApplicationTitle(), "Tallowick");
}
