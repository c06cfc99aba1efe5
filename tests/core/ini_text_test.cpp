/*
 * Checks the INI text helpers against QSettings itself. IniValueLine must give, byte for byte, the
 * line QSettings writes for a key and text, or nothing when it cannot match QSettings.
 * WithIniValueLine may replace or add one key's line in a named section only when the text is laid
 * out plainly enough to edit. Each accepted edit is checked by reading both texts through
 * QSettings and comparing every value.
 */
#include "core/ini_text.h"
#include "support/test_environment.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {
// Every value QSettings reads from INI text, by key.
QMap<QString, QVariant> ValuesOf(const QByteArray& iniText) {
    // A file of its own each time: QSettings keeps what it read of a file for the process.
    QTemporaryDir folder(TestEnvironment::root() + "/ini-XXXXXX");
    // A file of its own each time: QSettings keeps what it read of a file for the process.
    const QString file = folder.filePath("read.conf");
    writeFile(file, iniText);
    QSettings settings(file, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// The line QSettings itself writes for one text value in the section "Tallowick".
QByteArray LineQSettingsWrites(const QString& key, const QString& text) {
    QTemporaryDir folder(TestEnvironment::root() + "/ini-XXXXXX");
    const QString file = folder.filePath("written.conf");
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("Tallowick/" + key, text);
    }
    const QByteArray written = readFile(file);
    const QByteArray header = "[Tallowick]\n";
    // The expectation guards the slicing below, which assumes exactly this header first and a
    // newline last.
    EXPECT_TRUE(written.startsWith(header) && written.endsWith('\n')) << written.toStdString();
    return written.sliced(header.size()).chopped(1);
}
} // namespace

// A line is produced for ordinary, spaced, quoted, '@'-prefixed, non-Latin and very long text.
// Line breaks, tabs, characters beyond the Basic Multilingual Plane, a lone surrogate, a key with
// '/' and a non-ASCII key give none, and writing them is left to QSettings.
TEST(IniTextTest, AValueLineIsTheLineQSettingsWrites) {
    struct Case {
        const char* key;
        QString text;
        bool inPlace; // false: left to QSettings
    };
    const Case cases[] = {
        {"Path", "/data/backups/", true},
        {"Include Date", "On", true},
        {"Backup Option", "", true},
        {"Files", "/a.txt;/b c.txt;", true},
        {"Path", " leading and trailing ", true},
        {"Path", "a,b", true},
        {"Path", "quote \" and = and back\\slash", true},
        {"Path", "@Variant(fake)", true},
        {"Path", "@", true},
        {"Path", QString::fromUtf8("Büro/ünïcödé ✓\u00a0\u007f"), true},
        {"Path", QString(70000, u'x'), true},
        {"Path", "line\nbreak", false},
        {"Path", "tab\there", false},
        {"Path", QString::fromUtf8("emoji 😀"), false},
        {"Path", QString(1, QChar(0xd800)), false},
        {"Group/Path", "x", false},
        {"Wide✓", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + (": " + c.text.left(40)).toStdString());
        const std::optional<QByteArray> line = IniValueLine(c.key, c.text);
        ASSERT_EQ(line.has_value(), c.inPlace);
        if (line) {
            // Where a line is produced, it must be exactly the line QSettings writes.
            EXPECT_EQ(*line, LineQSettingsWrites(c.key, c.text));
        }
    }
}

// A line is replaced or added only where QSettings reads the result as the same values with the
// one changed; where the text is not plainly as QSettings writes it, nothing is edited.
TEST(IniTextTest, TheLineOfAKeyIsReplacedOrAddedOnlyInPlainText) {
    struct Case {
        const char* what;
        QByteArray text;
        std::optional<QByteArray> edited;
    };
    const Case cases[] = {
        {"replaced", "[Tallowick]\nCheck1=1\nPath=/old/\nZ=2\n",
         "[Tallowick]\nCheck1=1\nPath=/new/\nZ=2\n"},
        {"added before the next section", "[Tallowick]\nCheck1=1\n\n[Other]\nPath=/x/\n",
         "[Tallowick]\nCheck1=1\nPath=/new/\n\n[Other]\nPath=/x/\n"},
        {"added at an end without a line end", "[Tallowick]\nCheck1=1",
         "[Tallowick]\nCheck1=1\nPath=/new/\n"},
        {"added to an empty section", "[General]\nx=1\n\n[Tallowick]\n",
         "[General]\nx=1\n\n[Tallowick]\nPath=/new/\n"},
        {"comments and quoted values kept",
         "; kept\n[Tallowick]\nFiles=\"/a;b=c;\"\nPath=/old/ ; note\n",
         "; kept\n[Tallowick]\nFiles=\"/a;b=c;\"\nPath=/new/\n"},
        {"the same key elsewhere left alone",
         "[Other]\nPath=1\nSub\\Path=2\n\n[Tallowick]\nPath=/old/\n",
         "[Other]\nPath=1\nSub\\Path=2\n\n[Tallowick]\nPath=/new/\n"},
        {"no section of ours", "[Other]\nPath=/old/\n", std::nullopt},
        {"our section twice", "[Tallowick]\nPath=1\n[Tallowick]\nCheck1=2\n", std::nullopt},
        {"the key twice", "[Tallowick]\nPath=1\nPath=2\n", std::nullopt},
        {"the key spelled otherwise", "[Tallowick]\nPa%74h=1\n", std::nullopt},
        {"the section spelled otherwise", "[Tallow%69ck]\nPath=1\n", std::nullopt},
        {"spaces around the key", "[Tallowick]\nPath = 1\n", std::nullopt},
        {"our key named from the top level", "Tallowick\\Path=1\n[Tallowick]\nCheck1=2\n",
         std::nullopt},
        {"a quote open across lines", "[Tallowick]\nFiles=\"a\nPath=x\"\n", std::nullopt},
        {"a line that goes on in the next", "[Tallowick]\nFiles=a\\\nPath=x\n", std::nullopt},
        {"CR LF line ends", "[Tallowick]\r\nPath=1\r\n", std::nullopt},
        {"a line without a value", "[Tallowick]\nstray\nPath=1\n", std::nullopt},
        {"a header without its bracket", "[Tallowick\nPath=1\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QByteArray> edited =
            WithIniValueLine(c.text, "Tallowick", "Path", "Path=/new/");
        EXPECT_EQ(edited, c.edited);
        if (!edited)
            continue;
        // The expected values are those read from the original text with only the one key changed,
        // so comparing whole maps catches any other value the edit altered.
        QMap<QString, QVariant> expected = ValuesOf(c.text);
        expected.insert("Tallowick/Path", "/new/");
        EXPECT_EQ(ValuesOf(*edited), expected);
    }
}
