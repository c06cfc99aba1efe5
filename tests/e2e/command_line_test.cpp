/*
 * End-to-end tests that start the built program as a child process with no graphical session and
 * check its exit code, standard output, standard error, the files it writes and its history log.
 * Each test first stores settings through SettingsStore into the settings file this test process
 * shares with the child, then calls run(), which strips display variables, points HOME,
 * XDG_CONFIG_HOME and TEMP into a per-test temporary tree, and returns what the child produced as
 * a Finished. SetUp runs before every test, so each starts with reset settings and fresh home and
 * temp folders. Results are compared through Lines(), HistoryLines(temp()) and ArchiveNames().
 */
#include "backup/naming.h"
#include "core/path_routines.h"
#include "core/settings_store.h"
#include "scenario_support.h"
#include "support/loop_drive.h"
#include "support/test_environment.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The program started from a script or a terminal without any graphical session.

namespace {
using StoredValues = std::vector<std::pair<QString, QString>>;

// The outcome of one child run, filled in by run() after the process ends or the wait gives up.
struct Finished {
    int exitCode = -1; // -1: it did not end by itself
    // Standard output and standard error, decoded with the local 8-bit encoding and read only
    // after the wait.
    QString out;
    QString err;
};

// Fixture owning one temporary root per test; home, temp and work are folders beneath it and exist
// only as long as m_root does.
class CommandLineTest : public ::testing::Test {
protected:
    // The ASSERT stops the test before any path is used if the temporary root could not be made;
    // only home and temp are created here, not work.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir().mkpath(home());
        QDir().mkpath(temp());
        // The settings file the program reads is the real one of this test process.
        TestEnvironment::resetSettings();
    }

    // Fixed folder names under the root, so the same test gets the same paths on every call.
    QString home() const { return m_root.filePath("home"); }
    QString temp() const { return m_root.filePath("temp"); }
    QString work() const { return m_root.filePath("work"); }

    // Writes each pair in order through a fresh SettingsStore without clearing what is stored
    // already, so a test can layer several calls, as the setting cases do.
    void store(const StoredValues& settings) {
        SettingsStore store;
        for (const auto& [key, value] : settings)
            store.write(key, value);
    }

    // A list of a missing file and a present one, backed up beside the files; returns the
    // missing file's path.
    QString storeMissingAndPresent() {
        const QString present = work() + "/present.txt";
        // The space in the name checks that list entries and messages keep it as it is.
        const QString missing = work() + "/gone away.txt";
        writeFile(present, "here");
        // Entries are joined with ";" and end with one; "Include Date" Off gives the plain "<name>
        // Backup<ext>" copy beside the file.
        store({{"Files", missing + ";" + present + ";"}, {"Include Date", "Off"}});
        return missing;
    }

    // Runs the program of the build with no display and no Qt platform chosen, unless given.
    Finished run(const QStringList& arguments, const QString& platform = {},
                 const QString& display = {}) {
        // Starts from this process's environment so locale variables set by a test reach the
        // child.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no display variables the child cannot reach any running session, which the
        // no-display tests depend on.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            environment.remove(QString::fromLatin1(name));
        if (!platform.isEmpty())
            environment.insert("QT_QPA_PLATFORM", platform);
        // Only a platform of exactly "wayland" puts the display in WAYLAND_DISPLAY; any other
        // value, including "wayland;xcb", puts it in DISPLAY.
        if (!display.isEmpty())
            environment.insert(platform == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY", display);
        environment.insert("HOME", home());
        // The child's config folder is the one TestEnvironment uses, so settings written by
        // store() are the ones the child reads.
        environment.insert("XDG_CONFIG_HOME", TestEnvironment::configFolder());
        // TEMP is where the history log ends up, as the summary line "history log:
        // <temp>/Tallowick.txt" shows.
        environment.insert("TEMP", temp());
        QProcess program;
        program.setProcessEnvironment(environment);
        // TALLOWICK_BINARY is the path of the program built with this test.
        program.start(QStringLiteral(TALLOWICK_BINARY), arguments);
        Finished finished;
        // Sixty seconds at most; on a timeout or a crash exitCode stays -1, which fails every
        // exit-code check.
        if (program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit)
            finished.exitCode = program.exitCode();
        finished.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        finished.err = QString::fromLocal8Bit(program.readAllStandardError());
        return finished;
    }

    QTemporaryDir m_root;
};

// Splits text into lines and drops empty ones, so a trailing newline adds no entry: "a\n\nb\n"
// gives ["a", "b"], and empty text gives an empty list.
QStringList Lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}
} // namespace

TEST_F(CommandLineTest, HelpAndVersionNeedNoDisplay) {
    // The version must be exactly one line of three dot-separated numbers, with nothing on
    // standard error.
    const Finished version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(
        QRegularExpression("^Tallowick \\d+\\.\\d+\\.\\d+\\n$").match(version.out).hasMatch())
        << version.out.toStdString();
    EXPECT_EQ(version.err, "");

    const Finished help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tallowick [options]")) << help.out.toStdString();
    // Each listed option must appear somewhere in the help text, not only in its first line.
    for (const char* option : {"--backup-now", "--version", "--help"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    EXPECT_EQ(help.err, "");
}

TEST_F(CommandLineTest, AnUnknownOptionOrArgumentIsAUsageError) {
    // Each bad argument comes before --backup-now, so the usage error must win over starting a
    // backup.
    for (const char* argument : {"--frobnicate", "-x", "stray.txt"}) {
        SCOPED_TRACE(argument);
        const Finished finished = run({argument, "--backup-now"});
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_EQ(Lines(finished.err).size(), 1) << finished.err.toStdString();
        // Leading dashes are stripped before the search, "--frobnicate" to "frobnicate" and "-x"
        // to "x", so the message may quote the name with or without them.
        EXPECT_TRUE(finished.err.contains(QString(argument).remove(QRegularExpression("^-+"))))
            << finished.err.toStdString();
        EXPECT_EQ(finished.out, "");
    }
    // An empty history shows that no backup began after the usage error.
    EXPECT_TRUE(HistoryLines(temp()).isEmpty()); // no run started
}

// With no arguments the program wants its window; every platform and display combination here must
// fail with exit 1 and one explanatory line.
TEST_F(CommandLineTest, TheWindowWithoutADisplaySaysSoInOneLine) {
    struct Case {
        QString platform;
        QString display; // named, but nothing answers there
    };
    // The cases cover no platform, a forced platform, a platform list, and display names in the X
    // and Wayland forms that no server answers.
    const Case cases[] = {
        {"", ""},      {"xcb", ""},        {"wayland;xcb", ""},
        {"", ":4711"}, {"xcb", ":4711.0"}, {"wayland", "gone-wayland-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.platform + " " + c.display).toStdString());
        const Finished finished = run({}, c.platform, c.display);
        EXPECT_EQ(finished.exitCode, 1);
        const QStringList lines = Lines(finished.err);
        // ASSERT rather than EXPECT, because the checks below read lines.first().
        ASSERT_EQ(lines.size(), 1) << finished.err.toStdString();
        EXPECT_TRUE(lines.first().contains("graphical session"));
        EXPECT_TRUE(lines.first().contains("--backup-now"));
    }
}

TEST_F(CommandLineTest, BackupNowMakesTheBackupsAndTheHistoryLines) {
    const QString first = work() + "/notes.txt";
    // A folder name with a space checks that paths from the list are used unchanged.
    const QString second = work() + "/sub folder/budget.csv";
    writeFile(first, "first");
    writeFile(second, "second");
    store({{"Files", first + ";" + second + ";"}, {"Include Date", "Off"}});

    const Finished finished = run({"--backup-now"});
    EXPECT_EQ(finished.exitCode, 0) << finished.out.toStdString() << finished.err.toStdString();
    // Each copy lands beside its source as "<name> Backup<ext>", so "notes.txt" becomes "notes.txt
    // Backup.txt".
    EXPECT_EQ(readFile(work() + "/notes.txt Backup.txt"), "first");
    EXPECT_EQ(readFile(work() + "/sub folder/budget.csv Backup.csv"), "second");
    const QStringList history = HistoryLines(temp());
    // One history line per file, in the order of the stored list.
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].startsWith("notes.txt was backup saved at "))
        << history[0].toStdString();
    EXPECT_TRUE(history[1].startsWith("budget.csv was backup saved at "))
        << history[1].toStdString();
    // Standard output is a single summary line naming the counts and the history log's path.
    EXPECT_EQ(Lines(finished.out), QStringList({"Backed up 2 of 2 file(s); history log: " + temp() +
                                                "/Tallowick.txt."}));
    EXPECT_EQ(finished.err, "");
}

TEST_F(CommandLineTest, BackupNowPacksTheZipWithTheStoredFolder) {
    const QString source = work() + "/report.txt";
    writeFile(source, "figures");
    const QString zips = m_root.filePath("zips");
    QDir().mkpath(zips);
    // With Check1 set and Path naming the zips folder, the run is expected to make exactly one
    // archive there instead of copies beside the files.
    store({{"Files", source + ";"}, {"Check1", "1"}, {"Path", zips}, {"Include Date", "Off"}});

    const Finished finished = run({"--backup-now"});
    EXPECT_EQ(finished.exitCode, 0) << finished.out.toStdString() << finished.err.toStdString();
    const QStringList archives = QDir(zips).entryList(QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(ArchiveNames(zips + "/" + archives.first()), QStringList({"report.txt"}));
    EXPECT_TRUE(finished.out.startsWith("Backed up 1 of 1 file(s); history log: "))
        << finished.out.toStdString();
    // Path is read back unchanged after the run.
    EXPECT_EQ(SettingsStore().read("Path"), zips); // read, never rewritten
}

// A Backup.zip that is no archive is kept under a name of its own, and the run says so.
TEST_F(CommandLineTest, BackupNowNamesADamagedArchiveItSetAside) {
    const QString source = work() + "/report.txt";
    writeFile(source, "figures");
    const QString zips = m_root.filePath("zips");
    // A Backup.zip holding plain text, which cannot be opened as an archive.
    writeFile(zips + "/Backup.zip", "notes, not an archive");
    store({{"Files", source + ";"}, {"Check1", "1"}, {"Path", zips}, {"Include Date", "Off"}});

    const Finished finished = run({"--backup-now"});
    // Exit 1 even though the file was backed up, because the damaged archive counts as a problem.
    EXPECT_EQ(finished.exitCode, 1);
    const QStringList aside = QDir(zips).entryList({"Backup.zip.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The kept name is "Backup.zip.damaged-" followed by eight digits, a dash and six digits.
    EXPECT_TRUE(QRegularExpression("^Backup\\.zip\\.damaged-\\d{8}-\\d{6}$")
                    .match(aside.first())
                    .hasMatch())
        << aside.first().toStdString();
    // The damaged file's content is kept as it was, and a new Backup.zip holding report.txt takes
    // its name.
    EXPECT_EQ(readFile(zips + "/" + aside.first()), "notes, not an archive");
    EXPECT_EQ(ArchiveNames(zips + "/Backup.zip"), QStringList({"report.txt"}));
    const QStringList lines = Lines(finished.out);
    ASSERT_EQ(lines.size(), 2) << finished.out.toStdString();
    EXPECT_EQ(lines[0], "Backup.zip could not be used and is kept as " + aside.first());
    EXPECT_TRUE(lines[1].startsWith("Backed up 1 of 1 file(s); 1 problem(s)"))
        << lines[1].toStdString();
}

TEST_F(CommandLineTest, BackupNowNamesAMissingFileAndEndsWithOne) {
    const QString missing = storeMissingAndPresent();

    const Finished finished = run({"--backup-now"});
    // Exit 1 when any listed file is missing, even though the other file was backed up.
    EXPECT_EQ(finished.exitCode, 1);
    const QStringList lines = Lines(finished.out);
    ASSERT_EQ(lines.size(), 2) << finished.out.toStdString();
    // The problem line names the missing file by its full path, before the summary.
    EXPECT_EQ(lines[0], missing + ": source file not found");
    EXPECT_TRUE(lines[1].startsWith("Backed up 1 of 2 file(s); 1 problem(s)"))
        << lines[1].toStdString();
    EXPECT_EQ(readFile(work() + "/present.txt Backup.txt"), "here");
    const QStringList history = HistoryLines(temp());
    ASSERT_EQ(history.size(), 2);
    // The missing file still gets a history line, ahead of the present file's line in list order.
    EXPECT_TRUE(history[0].startsWith("gone away.txt was not backed up at "));
}

TEST_F(CommandLineTest, BackupNowWithASettingItCannotUseEndsWithTwo) {
    const QString source = work() + "/a.txt";
    writeFile(source, "a");
    struct Case {
        const char* named; // the setting the message names
        StoredValues settings;
    };
    // A WhereOption that is not a number, and a WhereOption of 1 with an empty Path; each message
    // must name the setting at fault.
    const std::vector<Case> cases = {
        {"WhereOption", {{"WhereOption", "one"}}},
        {"Path", {{"WhereOption", "1"}, {"Path", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Reset per case so the first case's WhereOption does not carry into the second.
        TestEnvironment::resetSettings();
        store(c.settings);
        // Files is added on top of the case's settings; store() does not clear them.
        store({{"Files", source + ";"}});
        const Finished finished = run({"--backup-now"});
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_EQ(Lines(finished.err).size(), 1) << finished.err.toStdString();
        EXPECT_TRUE(finished.err.contains(c.named)) << finished.err.toStdString();
        EXPECT_EQ(finished.out, "");
    }
    // No history lines and no files beside a.txt show that nothing was backed up in either case.
    EXPECT_TRUE(HistoryLines(temp()).isEmpty());
    EXPECT_EQ(QDir(work()).entryList(QDir::Files), QStringList({"a.txt"}));
}

// The backup folder is a drive's mount point; between runs the drive is taken out.
TEST_F(CommandLineTest, BackupNowWaitsForARemovedDriveAndEndsWithOne) {
    const QString drive = m_root.filePath("drive");
    LoopDrive loop(drive, m_root.filePath("drive.img"));
    // The test is skipped, with LoopDrive's reason, where a loop drive cannot be made.
    if (!loop.made())
        GTEST_SKIP() << LoopDrive::whyNot();
    const QString source = work() + "/notes.txt";
    writeFile(source, "notes");
    store({{"Files", source + ";"},
           {"WhereOption", "1"},
           {"Path", drive + "/"},
           {"Include Date", "Off"}});

    const Finished reached = run({"--backup-now"});
    EXPECT_EQ(reached.exitCode, 0) << reached.out.toStdString() << reached.err.toStdString();
    EXPECT_EQ(readFile(drive + "/notes.txt Backup.txt"), "notes");
    // After a backup onto the mounted drive, its mount point is stored as MountedPath.
    EXPECT_EQ(SettingsStore().read("MountedPath"), drive);

    loop.takeOut();
    // The history is taken before the failing run so the comparison below proves the run added no
    // line.
    const QStringList history = HistoryLines(temp());
    const Finished out = run({"--backup-now"});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(Lines(out.out), QStringList({"The backup folder " + drive +
                                           "/ is not present: it was a drive of its own at the "
                                           "last backup and is not mounted now. Nothing was "
                                           "backed up."}));
    EXPECT_EQ(out.err, "");
    // The bare mount-point folder stays empty, hidden entries included, so nothing was written in
    // the drive's place.
    EXPECT_EQ(QDir(drive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(HistoryLines(temp()), history);
    // MountedPath is kept, so the drive is still expected at the next run.
    EXPECT_EQ(SettingsStore().read("MountedPath"), drive);

    // Once the drive is back, a new backup replaces the copy's content with the changed text.
    ASSERT_TRUE(loop.plugIn());
    writeFile(source, "notes, later");
    const Finished back = run({"--backup-now"});
    EXPECT_EQ(back.exitCode, 0) << back.out.toStdString();
    EXPECT_EQ(readFile(drive + "/notes.txt Backup.txt"), "notes, later");
}

// In a German session the output is German, the option names and the history lines English.
TEST_F(CommandLineTest, InGermanItSpeaksGermanButLogsInEnglish) {
    // The four locale variables are set to German for the children started below and restored
    // afterwards.
    const QList<QByteArray> names = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QList<QByteArray> saved;
    for (const QByteArray& name : names) {
        saved.append(qgetenv(name.constData()));
        // LANGUAGE takes a language list, "de"; the others take a full locale name.
        qputenv(name.constData(), name == "LANGUAGE" ? "de" : "de_DE.UTF-8");
    }
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A variable that was not set reads back as a null array and is unset again rather
            // than set to an empty value.
            if (saved[i].isNull())
                qunsetenv(names[i].constData());
            else
                qputenv(names[i].constData(), saved[i]);
        }
    });

    const Finished help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Sichert eine Liste von Dateien")) << help.out.toStdString();
    // These are regular expressions: " +" allows any padding between an option and its German
    // description.
    for (const char* line : {"--backup-now +Die gespeicherte Liste einmal",
                             "--versions <FILE> +Jede Sicherung von DATEI auflisten"})
        EXPECT_TRUE(QRegularExpression(line).match(help.out).hasMatch()) << help.out.toStdString();

    storeMissingAndPresent();
    const Finished finished = run({"--backup-now"});
    EXPECT_EQ(finished.exitCode, 1);
    const QStringList lines = Lines(finished.out);
    ASSERT_EQ(lines.size(), 2) << finished.out.toStdString();
    // The summary is translated while the problem line before it is not checked.
    EXPECT_TRUE(lines[1].startsWith("1 von 2 Datei(en) gesichert; 1 Problem(e)"))
        << lines[1].toStdString();
    const QStringList history = HistoryLines(temp());
    ASSERT_EQ(history.size(), 2);
    // History lines stay English in the German session, and the missing file's reason keeps its
    // English wording.
    EXPECT_TRUE(history[0].startsWith("gone away.txt was not backed up at "));
    EXPECT_TRUE(history[0].endsWith(": source file not found"));
    EXPECT_TRUE(history[1].startsWith("present.txt was backup saved at "));
}

// A script gets a file's backups by number and one of them back: as a copy, at a path of its
// choice, or over the file after its current content is kept.
TEST_F(CommandLineTest, VersionsAndRestore) {
    // A file name starting with "-" checks that it is taken as a file and not parsed as an option.
    const QString file = work() + "/-odd name.txt";
    writeFile(file, "first text");
    // With "Include Date" On, each backup gets its own dated copy, so two runs leave two backups.
    store({{"Files", file + ";"}, {"Include Date", "On"}, {"BackupOption", "1"}});
    ASSERT_EQ(run({"--backup-now"}).exitCode, 0);
    writeFile(file, "second, longer text");
    ASSERT_EQ(run({"--backup-now"}).exitCode, 0);
    writeFile(file, "today");

    // Named as listed, or by a path that leads to the same file.
    const QRegularExpression line(
        "^(\\d)\\t(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\\t(\\d+)\\t(.*)$");
    // The second name reaches the same file through "..", and must list the same two backups.
    for (const QString& named : {file, work() + "/../work/-odd name.txt"}) {
        const Finished listed = run({"--versions", named});
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        EXPECT_EQ(listed.err, "");
        const QStringList lines = Lines(listed.out);
        ASSERT_EQ(lines.size(), 2) << listed.out.toStdString();
        const QRegularExpressionMatch newest = line.match(lines[0]);
        const QRegularExpressionMatch oldest = line.match(lines[1]);
        ASSERT_TRUE(newest.hasMatch() && oldest.hasMatch()) << listed.out.toStdString();
        // Versions are numbered from the newest: 1 is the 19-byte "second, longer text", 2 the
        // 10-byte "first text".
        EXPECT_EQ(newest.captured(1), "1");
        EXPECT_EQ(newest.captured(3), "19");
        EXPECT_EQ(oldest.captured(1), "2");
        EXPECT_EQ(oldest.captured(3), "10");
        EXPECT_EQ(readFile(oldest.captured(4)), "first text");
        EXPECT_TRUE(FileNameOf(oldest.captured(4)).startsWith("-odd name.txt Date "));
    }

    // Without --to or --over, the version is copied beside the file as "<base> (restored <date>
    // <time>)<ext>", and the path is printed.
    const Finished copy = run({"--restore", file, "--version", "2"});
    EXPECT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    const QString restored = copy.out.trimmed();
    EXPECT_TRUE(
        QRegularExpression("^" + QRegularExpression::escape(work()) +
                           "/-odd name \\(restored \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\)"
                           "\\.txt$")
            .match(restored)
            .hasMatch())
        << restored.toStdString();
    EXPECT_EQ(readFile(restored), "first text");

    const QString chosen = m_root.filePath("chosen.txt");
    // The "--option=value" form is accepted as well as separate values.
    const Finished to = run({"--restore=" + file, "--version=1", "--to", chosen});
    EXPECT_EQ(to.exitCode, 0) << to.err.toStdString();
    EXPECT_EQ(to.out, chosen + "\n");
    EXPECT_EQ(readFile(chosen), "second, longer text");
    // An existing --to target is left alone: exit 1, one line on standard error and unchanged
    // content.
    const Finished refused = run({"--restore", file, "--version", "2", "--to", chosen});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(Lines(refused.err), QStringList{"Not restored: " + chosen + " exists already"});
    EXPECT_EQ(readFile(chosen), "second, longer text");

    // --over replaces the file; the three versions listed afterwards, the newest holding "today",
    // show its previous content was backed up first.
    const Finished over = run({"--restore", file, "--over", "--version", "2"});
    EXPECT_EQ(over.exitCode, 0) << over.err.toStdString();
    EXPECT_EQ(over.out, file + "\n");
    EXPECT_EQ(readFile(file), "first text");
    const QStringList after = Lines(run({"--versions", file}).out);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(readFile(line.match(after[0]).captured(4)), "today");
    const QStringList history = HistoryLines(temp());
    // The last history line records the restore and the dated copy it came from.
    ASSERT_GE(history.size(), 2);
    EXPECT_TRUE(history.last().startsWith("-odd name.txt was restored from -odd name.txt Date "))
        << history.last().toStdString();
}

// Members of the stored backup folder's archives are listed with the archive, a tab and the
// member's name.
TEST_F(CommandLineTest, VersionsInArchives) {
    const QString source = work() + "/report.txt";
    writeFile(source, "figures");
    const QString zips = m_root.filePath("zips");
    QDir().mkpath(zips);
    // Archive settings as in the packing test, so the single backup is a member of Backup.zip.
    store({{"Files", source + ";"}, {"Check1", "1"}, {"Path", zips}, {"Include Date", "Off"}});
    ASSERT_EQ(run({"--backup-now"}).exitCode, 0);
    const Finished listed = run({"--versions", source});
    EXPECT_EQ(listed.exitCode, 0);
    const QStringList fields = listed.out.trimmed().split(u'\t');
    // An archive version has five fields: number, time, size, archive path and member name; 7 is
    // the length of "figures".
    ASSERT_EQ(fields.size(), 5) << listed.out.toStdString();
    EXPECT_EQ(fields[2], "7");
    EXPECT_EQ(fields[3], zips + "/Backup.zip");
    EXPECT_EQ(fields[4], "report.txt");
    writeFile(source, "changed");
    // A version inside an archive can be restored over the file like a plain copy.
    const Finished over = run({"--restore", source, "--version", "1", "--over"});
    EXPECT_EQ(over.exitCode, 0) << over.err.toStdString();
    EXPECT_EQ(readFile(source), "figures");
}

// Each bad request is one line on standard error: 2 for the options, 1 for what is not there.
TEST_F(CommandLineTest, BadVersionRequests) {
    const QString file = work() + "/notes.txt";
    writeFile(file, "notes");
    store({{"Files", file + ";"}, {"Include Date", "Off"}});
    // Exactly one backup exists, so asking for version 2 is the "not there" case with exit 1.
    ASSERT_EQ(run({"--backup-now"}).exitCode, 0);
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // Exit 2 for malformed or clashing options, exit 1 for a version or backup that does not
    // exist; each case names a phrase of its message.
    const std::vector<Case> cases = {
        {{"--restore", file, "--version", "0"}, 2, "1 or more"},
        {{"--restore", file, "--version", "two"}, 2, "1 or more"},
        {{"--restore", file, "--version"}, 2, "number of a version"},
        {{"--restore", file}, 2, "--version N"},
        {{"--restore"}, 2, "restore"},
        {{"--versions"}, 2, "versions"},
        {{"--versions", ""}, 2, "FILE is empty"},
        {{"--restore", file, "--version", "1", "--to", "x", "--over"}, 2, "not both"},
        {{"--versions", file, "--over"}, 2, "go with --restore"},
        {{"--versions", file, "--backup-now"}, 2, "Only one"},
        {{"--restore", file, "--version", "2"}, 1, "has no version 2: 1 backup(s)"},
        {{"--versions", work() + "/other.txt"}, 1, "No backup of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Finished finished = run(c.arguments);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        EXPECT_EQ(Lines(finished.err).size(), 1) << finished.err.toStdString();
        EXPECT_TRUE(finished.err.contains(c.says)) << finished.err.toStdString();
        EXPECT_EQ(finished.out, "");
    }
    // No case wrote anything: work holds only the file and its one backup.
    EXPECT_EQ(QDir(work()).entryList(QDir::Files),
              QStringList({"notes.txt", "notes.txt Backup.txt"}));
}

// A run from the command line keeps the stored number of copies of the file it backed up, and
// a stored limit it cannot read deletes nothing.
TEST_F(CommandLineTest, BackupNowKeepsTheStoredNumberOfCopies) {
    const QString file = work() + "/a.txt";
    writeFile(file, "first");
    const QDateTime now = QDateTime::currentDateTime();
    // Makes an old copy named as a date-and-time backup taken the given number of hours ago, with
    // English name forms.
    const auto plant = [&](const QString& name, int hoursAgo) {
        const QString copy =
            BackupFileName(name, true, StampForm::DateAndTime, now.addSecs(-3600 * hoursAgo),
                           QLocale(QLocale::English));
        writeFile(work() + "/" + copy, "old");
        return copy;
    };
    // Three copies of a.txt from one, two and three hours ago, and one copy of another file from
    // five hours ago.
    const QStringList planted = {plant("a.txt", 1), plant("a.txt", 2), plant("a.txt", 3)};
    const QString other = plant("other.txt", 5);
    // KeepCopies of 2 means the new copy plus the newest planted one remain.
    store({{"Files", file + ";"}, {"Backup Option", "1"}, {"KeepCopies", "2"}});

    const Finished limited = run({"--backup-now"});
    EXPECT_EQ(limited.exitCode, 0) << limited.out.toStdString() << limited.err.toStdString();
    EXPECT_EQ(limited.err, "");
    QStringList left = QDir(work()).entryList(QDir::Files);
    // The two oldest copies of a.txt go, logged as two deletions; the other file's copy is never
    // counted.
    EXPECT_EQ(left.size(), 4) << left.join(", ").toStdString(); // a.txt, 2 copies, other's
    EXPECT_TRUE(left.contains(planted.at(0)) && left.contains(other));
    EXPECT_EQ(HistoryLines(temp()).filter(" was deleted at ").size(), 2);

    // An unreadable KeepCopies gives a one-line warning naming the setting, but the run still
    // succeeds.
    store({{"KeepCopies", "lots"}});
    writeFile(file, "second");
    const Finished unreadable = run({"--backup-now"});
    EXPECT_EQ(unreadable.exitCode, 0) << unreadable.out.toStdString();
    EXPECT_EQ(Lines(unreadable.err).size(), 1) << unreadable.err.toStdString();
    EXPECT_TRUE(unreadable.err.contains("\"KeepCopies\"")) << unreadable.err.toStdString();
    left = QDir(work()).entryList(QDir::Files);
    // Nothing is deleted this time, so the new copy raises the count from four to five.
    EXPECT_EQ(left.size(), 5) << left.join(", ").toStdString();
}
