/*
 * Tests the scrambling of stored text and the recording and loading of a program's sample files
 * into a backup list. RecordSampleFiles stores the files directly inside the program's Samples
 * folder as one scrambled, '|'-joined text under the "Snapshot" setting. LoadSampleFiles reads
 * that record back and adds each listed file that still exists and is not already listed. Then,
 * through the scripted dialogs, it asks whether to open the sample folder. When that folder cannot
 * be written, the samples are first copied to the user's data folder and the copies are listed; a
 * message names any sample that could not be copied.
 */
#include "backup_list/backup_list_model.h"
#include "backup_list/sample_files.h"
#include "core/settings_store.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"
#include "support/unwritable_folder.h"

#include "scratch_folder.h"
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {
// Builds the byte values 1 to 255 in ascending order; zero is left out, matching the rule that
// scrambled text never holds a zero byte.
QByteArray everyByteFrom1To255() {
    QByteArray bytes;
    for (int value = 1; value <= 255; ++value)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// The exact wording LoadSampleFiles must show, compared character for character against the
// recorded question.
const QString kQuestion = "Would you like this software to open the folder where these sample "
                          "files are stored (so that you can view them before working with "
                          "them)?";
} // namespace

// Rotating the input by 0 to 7 places starts the text at a different byte each time, so each value
// meets the key at several offsets; the scrambled form must keep the length, contain no zero byte
// and unscramble to the input.
TEST(ScrambleTest, EveryByteValueComesBackAtEveryKeyPosition) {
    const QByteArray bytes = everyByteFrom1To255();
    for (int shift = 0; shift < 8; ++shift) {
        const QByteArray text = bytes.mid(shift) + bytes.left(shift);
        const QByteArray scrambled = ScrambleText(text, kScrambleKey);
        ASSERT_EQ(scrambled.size(), text.size());
        EXPECT_FALSE(scrambled.contains('\0'));
        EXPECT_EQ(UnscrambleText(scrambled, kScrambleKey), text) << shift;
    }
}

// Each case pins the exact scrambled bytes, so any change in how sums above 255 wrap shows up
// here; unscrambling must map each one back.
TEST(ScrambleTest, SumsPast255WrapTo1AndBack) {
    struct Case {
        QByteArray text;
        QByteArray scrambled;
    };
    // "m" is 109 and "a" is 97: 147 + 109 = 256 wraps to 1, 255 + 97 = 352 to 97.
    const Case cases[] = {
        {QByteArray("\x93"), QByteArray("\x01")},
        {QByteArray("\x01\xff"), QByteArray("\x6e\x61")},
        {QByteArray("aaaaaaaaa"), QByteArray("\xce\xc2\xd3\xca\xc8\xd0\xcd\xc5\xce")},
    };
    for (const Case& c : cases) {
        // The raw input is printed as hex because most of its bytes are not printable.
        EXPECT_EQ(ScrambleText(c.text, kScrambleKey), c.scrambled) << c.text.toHex().constData();
        EXPECT_EQ(UnscrambleText(c.scrambled, kScrambleKey), c.text);
    }
}

// All the nonzero codes and a scrambled snapshot go through a write and a fresh read of the
// settings file. The path text mixes non-Latin letters, the '|' separator, a space and ';', so a
// store that escaped, trimmed or re-encoded any of them would fail the equality.
TEST(ScrambleTest, StoredFormSurvivesTheSettingsFile) {
    TestEnvironment::resetSettings();
    const QString everyCode = QString::fromLatin1(everyByteFrom1To255());
    const QString paths = QStringLiteral("/opt/t\u00e4llowick/Samples/\u65e5\u672c.txt|/x/a b;c");
    {
        // Scoped so that this store is gone before a second store reads the same settings.
        SettingsStore settings;
        settings.write("Every code", everyCode);
        settings.write("Snapshot", ScrambleSnapshot(paths));
    }
    SettingsStore reopened;
    EXPECT_EQ(reopened.read("Every code"), everyCode);
    EXPECT_EQ(UnscrambleSnapshot(reopened.read("Snapshot")), paths);
}

// Each test gets a scratch program folder whose Samples folder holds three files. The members
// initialise in declaration order, so programDir must stay above program and samples, which are
// derived from its path.
class SampleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnvironment::resetSettings();
        for (const char* name : {"notes.txt", "Budget.csv", "figures.txt"})
            writeFile(samples + "/" + name, "sample");
    }

    ScratchFolder programDir;
    const QString program = programDir.path();
    const QString samples = program + "/Samples";
    SettingsStore settings;
    ScriptedDialogs dialogs;
};

TEST_F(SampleFilesTest, RecordsTheSampleFilesScrambled) {
    // A file in a subfolder must not be recorded: only the Samples folder's own files count.
    writeFile(samples + "/sub/not-a-sample.txt", "x");
    RecordSampleFiles(program, settings);
    const QString stored = settings.read("Snapshot");
    // The stored text must differ from its unscrambled form, so the record is never kept as plain
    // paths.
    EXPECT_NE(stored, UnscrambleSnapshot(stored));
    EXPECT_EQ(UnscrambleSnapshot(stored),
              samples + "/Budget.csv|" + samples + "/figures.txt|" + samples + "/notes.txt");

    // Recording from a folder without Samples overwrites the earlier record with an empty one
    // instead of leaving the old list in place.
    ScratchFolder withoutSamples;
    RecordSampleFiles(withoutSamples.path(), settings);
    EXPECT_TRUE(settings.contains("Snapshot"));
    // The "missing" default would come back if the key were absent, so an empty result shows that
    // the key exists with an empty value.
    EXPECT_EQ(settings.read("Snapshot", "missing"), "");
}

TEST_F(SampleFilesTest, LoadsEachExistingSampleOnce) {
    RecordSampleFiles(program, settings);
    BackupListModel list;
    // The list treats names differing only in letter case as different entries, so the recorded
    // notes.txt is still added after this entry.
    list.AddBackupEntry(samples + "/NOTES.TXT"); // letter case differs: still added
    // Answers are used in order: the first load gets No and the second gets Yes.
    dialogs.yesNoAnswers << false << true;
    LoadSampleFiles(list, settings, dialogs, program);
    // The second load finds every sample already listed and adds nothing, yet it still asks the
    // question.
    LoadSampleFiles(list, settings, dialogs, program);
    const QStringList all = {samples + "/NOTES.TXT", samples + "/Budget.csv",
                             samples + "/figures.txt", samples + "/notes.txt"};
    EXPECT_EQ(list.entries(), all);

    const auto questions = dialogs.ofKind("question");
    ASSERT_EQ(questions.size(), 2); // asked also when nothing was added
    EXPECT_EQ(questions[0].text, kQuestion);
    EXPECT_EQ(questions[0].caption, "Tallowick");
    const auto opened = dialogs.ofKind("open");
    ASSERT_EQ(opened.size(), 1); // only after Yes
    EXPECT_EQ(opened[0].text, samples);
    EXPECT_TRUE(dialogs.ofKind("message").isEmpty());

    // Once a recorded file is gone, a load skips it instead of listing a path that does not exist.
    QFile::remove(samples + "/figures.txt");
    BackupListModel fresh;
    LoadSampleFiles(fresh, settings, dialogs, program);
    EXPECT_EQ(fresh.entries(), QStringList({samples + "/Budget.csv", samples + "/notes.txt"}));
}

// With no record at all, loading adds nothing but still asks the question once.
TEST_F(SampleFilesTest, WithoutARecordNothingIsAdded) {
    BackupListModel list;
    LoadSampleFiles(list, settings, dialogs, program);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(dialogs.ofKind("question").size(), 1);
}

// An installed program's sample folder cannot be written, so no backup could go beside a
// sample: the samples are copied to the user's data folder and the copies are listed.
class InstalledSampleFilesTest : public SampleFilesTest {
protected:
    // XDG_DATA_HOME points the user's data folder into a scratch folder. The record is made while
    // Samples is still writable, before any test makes it refuse writes.
    void SetUp() override {
        SampleFilesTest::SetUp();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        RecordSampleFiles(program, settings);
    }
    // Unset so that the variable does not outlive this test.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    ScratchFolder dataHome;
    // The place where copies of the samples are expected inside the scratch data folder.
    const QString copies = dataHome.path() + "/tallowick/Samples";
};

// A user's copy of notes.txt already exists and must be kept as it is, while the missing copies
// are made.
TEST_F(InstalledSampleFilesTest, ListsCopiesInTheUsersFolderOnce) {
    writeFile(copies + "/notes.txt", "changed by the user");
    BackupListModel list;
    {
        // Samples refuses writes only inside this scope; the checks after the closing brace run
        // once the folder is back to normal.
        const UnwritableFolder unwritable(samples);
        if (!unwritable.made())
            GTEST_SKIP() << "no way to make a folder refuse writes here (neither permissions, "
                            "chattr +i nor a read-only bind mount)";
        // The first load is answered Yes and opens the copies' folder; the second is answered No
        // and adds nothing new.
        dialogs.yesNoAnswers << true << false;
        LoadSampleFiles(list, settings, dialogs, program);
        LoadSampleFiles(list, settings, dialogs, program);
        QFile::remove(copies + "/figures.txt"); // the user's copy is gone: copied again
        BackupListModel fresh;
        LoadSampleFiles(fresh, settings, dialogs, program);
        EXPECT_EQ(fresh.count(), 3);
    }
    // UserSampleFolder must name the same folder the copies went to.
    EXPECT_EQ(UserSampleFolder(), copies);
    EXPECT_EQ(list.entries(), QStringList({copies + "/Budget.csv", copies + "/figures.txt",
                                           copies + "/notes.txt"}));
    EXPECT_EQ(readFile(copies + "/Budget.csv"), "sample");
    EXPECT_EQ(readFile(copies + "/figures.txt"), "sample");
    EXPECT_EQ(readFile(copies + "/notes.txt"), "changed by the user"); // kept as it was
    const auto opened = dialogs.ofKind("open");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].text, copies);
    EXPECT_TRUE(dialogs.ofKind("message").isEmpty());
    // The record still names the program's own samples.
    EXPECT_TRUE(UnscrambleSnapshot(settings.read("Snapshot")).startsWith(samples + "/"));
}

// A plain file where the user's data folder should be makes that folder impossible to create, so
// no sample can be copied.
TEST_F(InstalledSampleFilesTest, ASampleThatCannotBeCopiedIsNamedWithTheReason) {
    writeFile(dataHome.path() + "/tallowick", "a file where the folder would go");
    const UnwritableFolder unwritable(samples);
    if (!unwritable.made())
        GTEST_SKIP() << "no way to make a folder refuse writes here (neither permissions, "
                        "chattr +i nor a read-only bind mount)";
    BackupListModel list;
    // Every copy fails, so nothing is added, and a single message lists each sample together with
    // the reason.
    LoadSampleFiles(list, settings, dialogs, program);
    EXPECT_EQ(list.count(), 0);
    const auto messages = dialogs.ofKind("message");
    ASSERT_EQ(messages.size(), 1);
    for (const char* name : {"Budget.csv", "figures.txt", "notes.txt"})
        EXPECT_TRUE(messages[0].text.contains(samples + "/" + name)) << name;
    EXPECT_TRUE(messages[0].text.contains("the folder " + copies + " cannot be made"))
        << messages[0].text.toStdString();
}
