#include "scenario_support.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// Input that is not what the program expects: a spoilt settings file, awkward file names.

namespace {
// Every value of the program's group as the settings file holds it now.
QMap<QString, QString> StoredValues(const QString& settingsFile) {
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Tallowick"));
    QMap<QString, QString> values;
    for (const QString& key : settings.childKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

// Every file of a folder with its content; a FIFO as its kind.
QMap<QString, QByteArray> FolderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::System)) {
        // Reading a FIFO would wait for a writer.
        files.insert(file.fileName(),
                     file.isFile() ? readFile(file.filePath()) : QByteArray("<not a file>"));
    }
    return files;
}
} // namespace

// A settings file spoilt in every value, and a list of 40,000 entries full of bytes that are
// no text: start-up reports each value it cannot use with its step, goes on to
// the end, and the window works; no value the user left is written over.
TEST_F(ScreenReaderTest, ASpoiltSettingsFileIsReportedStepByStepAndKeptAsItWas) {
    const QByteArray mebibyte(1024 * 1024, 'x');
    QByteArray files;
    for (int i = 0; i < 40000; ++i)
        files += session.root().toUtf8() + "/gone/" + QByteArray::number(i) + "-\xff\xfe\xc3.txt;";
    const QList<QByteArray> values = {
        "Files=\"" + files + '"',
        "Path=" + mebibyte,
        "OftenIndex=abc",
        "StartStopState=O\x1bn",
        "WhereOption=123456789012345678901234567890",
        "Backup%20Option=\x01\x02\x1b[2J",
        "Check1=" + QByteArray(1024 * 1024, '7'),
        "Include%20Date=99999999999999999999",
        "Windows%20Startup=" + mebibyte,
        "Minimized=\x07On",
        "LastFolderDot=\x01\x02",
        "LastFolder=" + mebibyte,
        "Extension=\x7f*",
        "Snapshot=%%%\x01",
    };
    session.writeSettings("[Tallowick]\n" + values.join('\n') + "\n[Notes]\nkept=mine\n");
    const auto before = StoredValues(session.settingsFile());
    ChildProcess& program = session.startTallowick();
    ASSERT_TRUE(session.waitForWindow("Tallowick", program.pid()));
    const QList<int> steps = answerFailureReports(program.pid(), 5);
    EXPECT_EQ(steps, QList<int>({146, 182, 206, 216, 224}));

    const auto after = StoredValues(session.settingsFile());
    for (auto value = before.cbegin(); value != before.cend(); ++value) {
        if (value.key() != "Backup Option") { // set to what the window shows
            EXPECT_EQ(after.value(value.key()), value.value()) << value.key().toStdString();
        }
    }
    EXPECT_EQ(after.value("Backup Option"), "2");

    // Every stored entry is in the list, without a message.
    const auto tree = session.accessibleTree(program.pid());
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->find("alert", "Tallowick"));
    EXPECT_FALSE(tree->find("alert", "Application Error")); // five reports, no more
    const AccessibleObject* list = tree->find("tree", "File(s) To Backup");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->childCount, 1 + 40000); // the header and the rows

    // The window works: auto backup can be switched on.
    ASSERT_TRUE(press(program.pid(), "Turn On Auto Backup"));
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = session.accessibleTree(program.pid());
        return now && now->find("push button", "Turn Off Auto Backup");
    }));
    session.closeWindow(*session.waitForWindow("Tallowick", program.pid()));
    EXPECT_EQ(program.waitForExit(), 0);
    const auto closed = StoredValues(session.settingsFile());
    EXPECT_EQ(closed.value("StartStopState"), "On");
    EXPECT_EQ(closed.value("Files").count(u';'), 40000);
    for (const char* key : {"Path", "OftenIndex", "Check1", "Windows Startup", "LastFolder"})
        EXPECT_EQ(closed.value(key), before.value(key)) << key;
    EXPECT_EQ(QSettings(session.settingsFile(), QSettings::IniFormat).value("Notes/kept"), "mine");
}

// Names that a shell, the archiver or the log could take for something else go through the
// adding, a per-file run and a zip run as plain names: each is backed up or reported, and no
// source file is changed or deleted.
TEST_F(ScreenReaderTest, AwkwardNamesAreBackedUpOrReportedAndNeverTouched) {
    const QString names = session.root() + "/names";
    const QString destination = session.root() + "/backups";
    const QString lineFeed = "line\nfeed.txt";
    const QString longName = QString(246, u'n') + ".txt"; // its backup's name is too long
    const QList<std::pair<QString, QByteArray>> files = {
        {"-sdel", "not a switch"},     {"@list", "not a list file"},
        {"x*.txt", "not a wildcard"},  {"xyz.txt", "the one x*.txt could mean"},
        {"a;b", "two entries in one"}, {lineFeed, "two lines in one"},
        {longName, "a long name"},
    };
    for (const auto& [name, content] : files)
        writeFile(names + u'/' + name, content);
    ASSERT_EQ(::mkfifo(QFile::encodeName(names + "/pipe").constData(), 0600), 0);
    QDir().mkpath(destination);
    const auto sources = FolderSnapshot(names);
    // The folder scan takes regular files only; the FIFO comes in by the stored list.
    session.writeSettings("[Tallowick]\nStartStopState=Off\nWhereOption=1\nInclude%20Date=Off\n"
                          "Path=" +
                          destination.toUtf8() + "/\nLastFolder=" + names.toUtf8() + "\nFiles=\"" +
                          names.toUtf8() + "/pipe;\"\n");
    ChildProcess& program = session.startTallowick();
    const qint64 pid = program.pid();
    ASSERT_TRUE(session.waitForWindow("Tallowick", pid));

    // All files of the folder, of every extension.
    ASSERT_TRUE(press(pid, "Add All File(s) In Folder"));
    ASSERT_TRUE(WaitUntil([&] { return session.press(pid, "push button", "OK", "Tallowick"); }));
    ASSERT_TRUE(WaitUntil(
        [&] { return session.press(pid, "push button", "Choose", "Please select folder:"); }));
    QString refusal;
    ASSERT_TRUE(WaitUntil([&] {
        const auto tree = session.accessibleTree(pid);
        const AccessibleObject* message = tree ? tree->find("alert", "Tallowick") : nullptr;
        for (const AccessibleObject* label :
             message ? message->findAll("label") : QList<const AccessibleObject*>())
            refusal += label->name;
        return !refusal.isEmpty();
    }));
    EXPECT_TRUE(refusal.startsWith(names + "/a;b")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("was not added because its path contains \";\""));
    ASSERT_TRUE(session.press(pid, "push button", "OK", "Tallowick"));
    QStringList expectedRows{names + "/pipe"};
    for (const auto& [name, content] : files) {
        if (name != "a;b")
            expectedRows << names + u'/' + name;
    }
    expectedRows.sort();
    QStringList rows;
    EXPECT_TRUE(WaitUntil([&] {
        rows = listRows(pid).value_or(QStringList());
        rows.sort();
        return rows == expectedRows;
    })) << rows.join(" | ").toStdString();

    const auto runAndWaitFor = [&](const QString& status) {
        EXPECT_TRUE(press(pid, "Backup Now (Test)"));
        const QString shown = waitForStatus(pid, status);
        EXPECT_TRUE(shown.startsWith(status)) << shown.toStdString();
    };

    // Per-file: every regular file under its backup name, the long one refused by its name.
    runAndWaitFor("Auto Backup finished with 2 problem(s) at ");
    QStringList backups;
    for (const auto& [name, content] : files) {
        if (name == "a;b" || name == longName)
            continue;
        const QString backup = name.contains(u'.')
                                   ? name.section(u'.', 0, -2) + "." + name.section(u'.', -1) +
                                         " Backup." + name.section(u'.', -1)
                                   : name + " Backup";
        backups << backup;
        EXPECT_EQ(readFile(destination + u'/' + backup), content) << backup.toStdString();
    }
    backups.sort();
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              backups);
    const QStringList perFileLines = HistoryLines(session.tempFolder());
    EXPECT_EQ(perFileLines.size(), 7);
    const auto logged = [&](const QString& start, const QString& end = {}) {
        return std::any_of(perFileLines.cbegin(), perFileLines.cend(), [&](const QString& line) {
            return line.startsWith(start) && line.endsWith(end);
        });
    };
    EXPECT_TRUE(logged("line\\nfeed.txt was backup saved at "));
    EXPECT_TRUE(logged("pipe was not backed up at ", ": not a regular file"));
    EXPECT_TRUE(logged(longName + " was not backed up at ",
                       ": " + QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))));

    // Zip: one archive of the regular files under names the archiver reads as plain names.
    ASSERT_TRUE(WaitUntil(
        [&] { return session.press(pid, "check box", "Backup all files as one zip file"); }));
    runAndWaitFor("Auto Backup finished with 1 problem(s) at ");
    const QString archive = destination + "/Backup.zip";
    EXPECT_EQ(SevenZip({"t", archive}).exitCode, 0);
    QStringList packed{"-sdel", "@list", "x_.txt", "xyz.txt", "line_feed.txt", longName};
    packed.sort();
    EXPECT_EQ(ArchiveNames(archive), packed);
    EXPECT_EQ(SevenZip({"e", "-so", archive, "x_.txt"}).output, "not a wildcard");
    const QStringList zipLines = HistoryLines(session.tempFolder()).mid(perFileLines.size());
    ASSERT_EQ(zipLines.size(), 2);
    EXPECT_TRUE(zipLines[0].startsWith("pipe was not backed up at "));
    EXPECT_TRUE(zipLines[1].startsWith("Backup.zip was backup saved at "));
    // A file the zip run cannot gather is logged, as in per-file mode, and raises no report.
    const auto tree = session.accessibleTree(pid);
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->find("alert", "Application Error"));

    EXPECT_EQ(FolderSnapshot(names), sources);
    session.closeWindow(*session.waitForWindow("Tallowick", pid));
    EXPECT_EQ(program.waitForExit(), 0);
}
