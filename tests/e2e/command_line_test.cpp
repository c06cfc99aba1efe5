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

struct Finished {
    int exitCode = -1; // -1: it did not end by itself
    QString out;
    QString err;
};

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir().mkpath(home());
        QDir().mkpath(temp());
        // The settings file the program reads is the real one of this test process.
        TestEnvironment::resetSettings();
    }

    QString home() const { return m_root.filePath("home"); }
    QString temp() const { return m_root.filePath("temp"); }
    QString work() const { return m_root.filePath("work"); }

    void store(const StoredValues& settings) {
        SettingsStore store;
        for (const auto& [key, value] : settings)
            store.write(key, value);
    }

    // A list of a missing file and a present one, backed up beside the files; returns the
    // missing file's path.
    QString storeMissingAndPresent() {
        const QString present = work() + "/present.txt";
        const QString missing = work() + "/gone away.txt";
        writeFile(present, "here");
        store({{"Files", missing + ";" + present + ";"}, {"Include Date", "Off"}});
        return missing;
    }

    // Runs the program of the build with no display and no Qt platform chosen.
    Finished run(const QStringList& arguments, const QString& platform = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            environment.remove(QString::fromLatin1(name));
        if (!platform.isEmpty())
            environment.insert("QT_QPA_PLATFORM", platform);
        environment.insert("HOME", home());
        environment.insert("XDG_CONFIG_HOME", TestEnvironment::configFolder());
        environment.insert("TEMP", temp());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TALLOWICK_BINARY), arguments);
        Finished finished;
        if (program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit)
            finished.exitCode = program.exitCode();
        finished.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        finished.err = QString::fromLocal8Bit(program.readAllStandardError());
        return finished;
    }

    QTemporaryDir m_root;
};

QStringList Lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}
} // namespace

TEST_F(CommandLineTest, HelpAndVersionNeedNoDisplay) {
    const Finished version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(
        QRegularExpression("^Tallowick \\d+\\.\\d+\\.\\d+\\n$").match(version.out).hasMatch())
        << version.out.toStdString();
    EXPECT_EQ(version.err, "");

    const Finished help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tallowick [options]")) << help.out.toStdString();
    for (const char* option : {"--backup-now", "--version", "--help"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    EXPECT_EQ(help.err, "");
}

TEST_F(CommandLineTest, AnUnknownOptionOrArgumentIsAUsageError) {
    for (const char* argument : {"--frobnicate", "-x", "stray.txt"}) {
        SCOPED_TRACE(argument);
        const Finished finished = run({argument, "--backup-now"});
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_EQ(Lines(finished.err).size(), 1) << finished.err.toStdString();
        EXPECT_TRUE(finished.err.contains(QString(argument).remove(QRegularExpression("^-+"))))
            << finished.err.toStdString();
        EXPECT_EQ(finished.out, "");
    }
    EXPECT_TRUE(HistoryLines(temp()).isEmpty()); // no run started
}

TEST_F(CommandLineTest, TheWindowWithoutADisplaySaysSoInOneLine) {
    // No platform chosen, and the X11 platform chosen with no X server to reach.
    for (const QString platform : {"", "xcb", "wayland;xcb"}) {
        SCOPED_TRACE(platform.toStdString());
        const Finished finished = run({}, platform);
        EXPECT_EQ(finished.exitCode, 1);
        const QStringList lines = Lines(finished.err);
        ASSERT_EQ(lines.size(), 1) << finished.err.toStdString();
        EXPECT_TRUE(lines.first().contains("graphical session"));
        EXPECT_TRUE(lines.first().contains("--backup-now"));
    }
}

TEST_F(CommandLineTest, BackupNowMakesTheBackupsAndTheHistoryLines) {
    const QString first = work() + "/notes.txt";
    const QString second = work() + "/sub folder/budget.csv";
    writeFile(first, "first");
    writeFile(second, "second");
    store({{"Files", first + ";" + second + ";"}, {"Include Date", "Off"}});

    const Finished finished = run({"--backup-now"});
    EXPECT_EQ(finished.exitCode, 0) << finished.out.toStdString() << finished.err.toStdString();
    EXPECT_EQ(readFile(work() + "/notes.txt Backup.txt"), "first");
    EXPECT_EQ(readFile(work() + "/sub folder/budget.csv Backup.csv"), "second");
    const QStringList history = HistoryLines(temp());
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].startsWith("notes.txt was backup saved at "))
        << history[0].toStdString();
    EXPECT_TRUE(history[1].startsWith("budget.csv was backup saved at "))
        << history[1].toStdString();
    EXPECT_EQ(Lines(finished.out), QStringList({"Backed up 2 of 2 file(s); history log: " + temp() +
                                                "/Tallowick.txt."}));
    EXPECT_EQ(finished.err, "");
}

TEST_F(CommandLineTest, BackupNowPacksTheZipWithTheStoredFolder) {
    const QString source = work() + "/report.txt";
    writeFile(source, "figures");
    const QString zips = m_root.filePath("zips");
    QDir().mkpath(zips);
    store({{"Files", source + ";"}, {"Check1", "1"}, {"Path", zips}, {"Include Date", "Off"}});

    const Finished finished = run({"--backup-now"});
    EXPECT_EQ(finished.exitCode, 0) << finished.out.toStdString() << finished.err.toStdString();
    const QStringList archives = QDir(zips).entryList(QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(ArchiveNames(zips + "/" + archives.first()), QStringList({"report.txt"}));
    EXPECT_TRUE(finished.out.startsWith("Backed up 1 of 1 file(s); history log: "))
        << finished.out.toStdString();
    EXPECT_EQ(SettingsStore().read("Path"), zips); // read, never rewritten
}

TEST_F(CommandLineTest, BackupNowNamesAMissingFileAndEndsWithOne) {
    const QString missing = storeMissingAndPresent();

    const Finished finished = run({"--backup-now"});
    EXPECT_EQ(finished.exitCode, 1);
    const QStringList lines = Lines(finished.out);
    ASSERT_EQ(lines.size(), 2) << finished.out.toStdString();
    EXPECT_EQ(lines[0], missing + ": source file not found");
    EXPECT_TRUE(lines[1].startsWith("Backed up 1 of 2 file(s); 1 problem(s)"))
        << lines[1].toStdString();
    EXPECT_EQ(readFile(work() + "/present.txt Backup.txt"), "here");
    const QStringList history = HistoryLines(temp());
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].startsWith("gone away.txt was not backed up at "));
}

TEST_F(CommandLineTest, BackupNowWithASettingItCannotUseEndsWithTwo) {
    const QString source = work() + "/a.txt";
    writeFile(source, "a");
    struct Case {
        const char* named; // the setting the message names
        StoredValues settings;
    };
    const std::vector<Case> cases = {
        {"WhereOption", {{"WhereOption", "one"}}},
        {"Path", {{"WhereOption", "1"}, {"Path", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        TestEnvironment::resetSettings();
        store(c.settings);
        store({{"Files", source + ";"}});
        const Finished finished = run({"--backup-now"});
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_EQ(Lines(finished.err).size(), 1) << finished.err.toStdString();
        EXPECT_TRUE(finished.err.contains(c.named)) << finished.err.toStdString();
        EXPECT_EQ(finished.out, "");
    }
    EXPECT_TRUE(HistoryLines(temp()).isEmpty());
    EXPECT_EQ(QDir(work()).entryList(QDir::Files), QStringList({"a.txt"}));
}

// The backup folder is a drive's mount point; between runs the drive is taken out.
TEST_F(CommandLineTest, BackupNowWaitsForARemovedDriveAndEndsWithOne) {
    const QString drive = m_root.filePath("drive");
    LoopDrive loop(drive, m_root.filePath("drive.img"));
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
    EXPECT_EQ(SettingsStore().read("MountedPath"), drive);

    loop.takeOut();
    const QStringList history = HistoryLines(temp());
    const Finished out = run({"--backup-now"});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(Lines(out.out), QStringList({"The backup folder " + drive +
                                           "/ is not present: it was a drive of its own at the "
                                           "last backup and is not mounted now. Nothing was "
                                           "backed up."}));
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(QDir(drive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(HistoryLines(temp()), history);
    EXPECT_EQ(SettingsStore().read("MountedPath"), drive);

    ASSERT_TRUE(loop.plugIn());
    writeFile(source, "notes, later");
    const Finished back = run({"--backup-now"});
    EXPECT_EQ(back.exitCode, 0) << back.out.toStdString();
    EXPECT_EQ(readFile(drive + "/notes.txt Backup.txt"), "notes, later");
}

// In a German session the output is German, the option names and the history lines English.
TEST_F(CommandLineTest, InGermanItSpeaksGermanButLogsInEnglish) {
    const QList<QByteArray> names = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QList<QByteArray> saved;
    for (const QByteArray& name : names) {
        saved.append(qgetenv(name.constData()));
        qputenv(name.constData(), name == "LANGUAGE" ? "de" : "de_DE.UTF-8");
    }
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i].constData());
            else
                qputenv(names[i].constData(), saved[i]);
        }
    });

    const Finished help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Sichert eine Liste von Dateien")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--backup-now   Die gespeicherte Liste einmal"))
        << help.out.toStdString();

    storeMissingAndPresent();
    const Finished finished = run({"--backup-now"});
    EXPECT_EQ(finished.exitCode, 1);
    const QStringList lines = Lines(finished.out);
    ASSERT_EQ(lines.size(), 2) << finished.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith("1 von 2 Datei(en) gesichert; 1 Problem(e)"))
        << lines[1].toStdString();
    const QStringList history = HistoryLines(temp());
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].startsWith("gone away.txt was not backed up at "));
    EXPECT_TRUE(history[0].endsWith(": source file not found"));
    EXPECT_TRUE(history[1].startsWith("present.txt was backup saved at "));
}
