#include "backup/temporary_files.h"
#include "desktop_session.h"
#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

// The real program ended in other ways than by its close box, fed bad input, and writing where
// the disk says no. The window is read and pressed as a screen reader does.

namespace {
const QString kBackupList = QStringLiteral("File(s) To Backup");

// A test whose desktop also carries the accessibility bus.
class FaultsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_TRUE(session.startAccessibility()) << session.error().toStdString();
    }

    // The paths the backup list shows, once the window is readable.
    std::optional<QStringList> listRows(qint64 pid) {
        const auto tree = session.accessibleTree(pid);
        const AccessibleObject* list = tree ? tree->find("tree", kBackupList) : nullptr;
        if (!list)
            return std::nullopt;
        QStringList rows;
        for (const AccessibleObject* cell : list->findAll("table cell"))
            rows << cell->name;
        return rows;
    }

    // Presses a button of pid's windows as soon as it can be found.
    bool press(qint64 pid, const QString& caption) {
        return WaitUntil([&] { return session.press(pid, "push button", caption); });
    }
};
} // namespace

// Changes to the list reach the settings store within a second, and a termination request
// closes the program as its close box does; either way the next start shows the same list.
TEST_F(FaultsTest, TheListOutlivesATerminatedOrKilledProgram) {
    struct Case {
        int signal;
        bool endsNormally; // ran the close sequence and exited with 0
    };
    for (const Case c :
         {Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGHUP, true}, Case{SIGKILL, false}}) {
        SCOPED_TRACE(::strsignal(c.signal));
        session.writeSettings("[Tallowick]\nStartStopState=Off\n");
        ChildProcess& first = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", first.pid()));
        ASSERT_TRUE(press(first.pid(), "Load Sample/Example Files"));
        ASSERT_TRUE(press(first.pid(), "No")); // do not open the samples' folder
        QStringList added;
        ASSERT_TRUE(WaitUntil([&] {
            added = listRows(first.pid()).value_or(QStringList());
            return !added.isEmpty();
        }));
        const QString stored = added.join(u';') + u';';
        if (c.signal == SIGKILL) { // nothing runs at a kill: the list must be stored already
            ASSERT_TRUE(WaitUntil([&] { return session.setting("Files") == stored; }));
        }
        first.sendSignal(c.signal);
        const auto exitCode = first.waitForExit();
        EXPECT_EQ(exitCode.has_value(), c.endsNormally);
        if (c.endsNormally) {
            EXPECT_EQ(exitCode, 0);
        }
        EXPECT_EQ(session.setting("Files"), stored);

        ChildProcess& next = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", next.pid()));
        QStringList shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = listRows(next.pid()).value_or(QStringList());
            return shown == added;
        })) << shown.join(", ").toStdString();
        next.stop();
    }
}

namespace {
// Where pid's open descriptor on file stands; nothing while it has none open on it.
std::optional<qint64> OffsetOfOpenFile(qint64 pid, const QString& file) {
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::System)) {
        if (QFile::symLinkTarget(folder + u'/' + fd) != file)
            continue;
        const QString info =
            QString::fromLatin1(readFile(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd)));
        for (const QString& line : info.split(u'\n')) {
            if (line.startsWith(QLatin1String("pos:")))
                return line.mid(4).trimmed().toLongLong();
        }
    }
    return std::nullopt;
}

bool SameContent(const QString& first, const QString& second) {
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 kChunk = 4 * 1024 * 1024;
    while (!a.atEnd()) {
        if (a.read(kChunk) != b.read(kChunk))
            return false;
    }
    return true;
}
} // namespace

// A kill in the middle of copying a large file leaves the earlier backup as it was, and the
// next start's run makes the new one and clears what the killed run left.
TEST_F(DesktopTest, AKillInTheMiddleOfACopyKeepsTheEarlierBackup) {
    constexpr qint64 kSize = 512LL * 1024 * 1024;
    const QString folder = session.root() + "/work";
    const QString big = folder + "/big.bin";
    const QString backup = folder + "/big.bin Backup.bin";
    const QByteArray earlier = QByteArray(64 * 1024, 'e') + "the earlier backup";
    writeFile(backup, earlier);
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray chunk(8 * 1024 * 1024, 'n');
        for (qint64 written = 0; written < kSize; written += chunk.size())
            ASSERT_EQ(file.write(chunk), chunk.size());
    }
    session.writeSettings("[Tallowick]\nOftenIndex=1\nInclude%20Date=Off\nFiles=\"" + big.toUtf8() +
                          ";\"\n");
    ChildProcess& killed = session.startTallowick();
    // Caught between its first and its last piece, the copy is in the middle.
    bool midCopy = false;
    const QDeadlineTimer deadline(kPatience);
    while (!midCopy && !deadline.hasExpired() && killed.isRunning()) {
        const auto offset = OffsetOfOpenFile(killed.pid(), big);
        midCopy = offset && *offset > 0 && *offset < kSize;
        if (!midCopy)
            QThread::usleep(500);
    }
    killed.sendSignal(SIGKILL);
    ASSERT_TRUE(midCopy);
    EXPECT_FALSE(killed.waitForExit().has_value());
    EXPECT_EQ(readFile(backup), earlier);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_TRUE(name.startsWith("big.bin") || IsTemporaryName(name)) << name.toStdString();
    const QString log = session.tempFolder() + "/Tallowick.txt";
    EXPECT_FALSE(readFile(log).contains("big.bin was backup saved"));

    ChildProcess& next = session.startTallowick();
    ASSERT_TRUE(WaitUntil([&] { return readFile(log).contains("big.bin was backup saved"); }));
    EXPECT_TRUE(SameContent(backup, big));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"big.bin", "big.bin Backup.bin"}));
    next.stop();
}

namespace {
struct ToolRun {
    int exitCode;
    QByteArray output;
};

ToolRun SevenZip(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("7za"), arguments);
    if (!tool.waitForFinished(60000))
        return {-1, {}};
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

// The names an archive holds, sorted.
QStringList ArchiveNames(const QString& archive) {
    static const QRegularExpression pathLine(QStringLiteral("^Path = (.*)$"),
                                             QRegularExpression::MultilineOption);
    QStringList names;
    for (const auto& match :
         pathLine.globalMatch(QString::fromUtf8(SevenZip({"l", "-slt", archive}).output)))
        names << match.captured(1);
    names.removeFirst(); // the archive itself
    names.sort();
    return names;
}
} // namespace

// Two running copies share the work folder, the list file and the history log: their runs
// take turns, every archive is whole and holds exactly the listed files, and no log line is
// torn or mixed with another.
TEST_F(DesktopTest, TwoCopiesPackingEveryFiveSecondsMakeOnlyWholeArchives) {
    const QString sources = session.root() + "/sources";
    // Enough that packing takes a while, so that the runs of the two copies meet.
    QByteArray data(16 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    const QList<std::pair<QString, QByteArray>> files = {
        {"docs/a.txt", "the first a"},
        {"notes/a.txt", "the second a"},
        {"data.bin", data},
        {"with space.txt", "spaced"},
    };
    QByteArray list;
    for (const auto& [name, content] : files) {
        writeFile(sources + u'/' + name, content);
        list += (sources + u'/' + name).toUtf8() + ';';
    }
    list += (sources + "/missing.txt;").toUtf8(); // each run logs it, from both copies
    const QString destination = session.root() + "/archives";
    QDir().mkpath(destination);
    session.writeSettings("[Tallowick]\nOftenIndex=1\nCheck1=1\nInclude%20Date=On\n"
                          "Backup%20Option=1\nPath=" +
                          destination.toUtf8() + "/\nFiles=\"" + list + "\"\n");
    ChildProcess& first = session.startTallowick();
    ChildProcess& second = session.startTallowick();
    QThread::sleep(30);
    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(second.isRunning());
    first.sendSignal(SIGTERM);
    second.sendSignal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_EQ(second.waitForExit(), 0);

    const QStringList archives = QDir(destination).entryList(QDir::Files | QDir::Hidden);
    EXPECT_GE(archives.size(), 2);
    const QStringList packed = {"a.txt", "a_1.txt", "data.bin", "with space.txt"};
    for (const QString& name : archives) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(name.startsWith("Backup Date ") && name.endsWith(".zip"));
        const QString archive = destination + u'/' + name;
        EXPECT_EQ(SevenZip({"t", archive}).exitCode, 0);
        EXPECT_EQ(ArchiveNames(archive), packed);
        EXPECT_EQ(SevenZip({"e", "-so", archive, "a_1.txt"}).output, "the second a");
    }
    const QByteArray log = readFile(session.tempFolder() + "/Tallowick.txt");
    EXPECT_TRUE(log.endsWith("\r\n"));
    static const QRegularExpression wholeLine(
        QStringLiteral("^missing\\.txt was not backed up at [^\\r\\n]+: source file not found$"));
    const QList<QByteArray> lines = log.chopped(2).split('\n');
    EXPECT_GE(lines.size(), archives.size());
    for (const QByteArray& line : lines) {
        ASSERT_TRUE(line.endsWith('\r') || &line == &lines.last()) << line.toStdString();
        EXPECT_TRUE(wholeLine.match(QString::fromUtf8(line).remove(u'\r')).hasMatch())
            << line.toStdString();
    }
}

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

// The text of the failure report pid shows; empty when it shows none.
QString ShownFailureReport(DesktopSession& session, qint64 pid) {
    const auto tree = session.accessibleTree(pid);
    const AccessibleObject* box = tree ? tree->find("alert", "Application Error") : nullptr;
    QString text;
    for (const AccessibleObject* label :
         box ? box->findAll("label") : QList<const AccessibleObject*>())
        text += label->name;
    return text;
}

// The step numbers of the "Application Error" boxes pid shows, each read and answered in turn,
// until expected of them have come and the last one has gone.
QList<int> AnswerFailureReports(DesktopSession& session, qint64 pid, int expected) {
    static const QRegularExpression stepText(QStringLiteral("at line (\\d+)"));
    QList<int> steps;
    QString previous;
    while (steps.size() < expected) {
        QString text;
        const bool shown = WaitUntil([&] {
            text = ShownFailureReport(session, pid);
            return text.contains(stepText) && text != previous;
        });
        if (!shown)
            break;
        steps << stepText.match(text).captured(1).toInt();
        previous = text;
        session.press(pid, "push button", "OK", "Application Error");
    }
    // A button pressed this way reacts a moment later.
    WaitUntil([&] { return ShownFailureReport(session, pid) != previous; });
    return steps;
}
} // namespace

// A settings file spoilt in every value, and a list longer than the program takes, full of
// bytes that are no text: start-up reports each value it cannot use with its step, goes on to
// the end, and the window works; no value the user left is written over.
TEST_F(FaultsTest, ASpoiltSettingsFileIsReportedStepByStepAndKeptAsItWas) {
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
    const QList<int> steps = AnswerFailureReports(session, program.pid(), 5);
    EXPECT_EQ(steps, QList<int>({146, 182, 206, 216, 224}));

    const auto after = StoredValues(session.settingsFile());
    for (auto value = before.cbegin(); value != before.cend(); ++value) {
        if (value.key() != "Backup Option") { // set to what the window shows
            EXPECT_EQ(after.value(value.key()), value.value()) << value.key().toStdString();
        }
    }
    EXPECT_EQ(after.value("Backup Option"), "2");

    // The entries past the list's limit are named in a message of their own.
    const auto tree = session.accessibleTree(program.pid());
    ASSERT_TRUE(tree);
    const AccessibleObject* message = tree->find("alert", "Tallowick");
    ASSERT_TRUE(message);
    const auto labels = message->findAll("label");
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [](const AccessibleObject* label) {
        return label->name.startsWith("7233 stored entries were not loaded");
    }));
    EXPECT_FALSE(tree->find("alert", "Application Error")); // five reports, no more
    const AccessibleObject* list = tree->find("tree", kBackupList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->childCount, 1 + 32767); // the header and the rows

    ASSERT_TRUE(session.press(program.pid(), "push button", "OK", "Tallowick"));
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = session.accessibleTree(program.pid());
        return now && !now->find("alert", "Tallowick");
    }));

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
    EXPECT_EQ(closed.value("Files").count(u';'), 32767);
    for (const char* key : {"Path", "OftenIndex", "Check1", "Windows Startup", "LastFolder"})
        EXPECT_EQ(closed.value(key), before.value(key)) << key;
    EXPECT_EQ(QSettings(session.settingsFile(), QSettings::IniFormat).value("Notes/kept"), "mine");
}

namespace {
int Run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000))
        return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Makes a folder unwritable for the test's life: immutable where the file system allows it,
// else a read-only bind mount of itself. Both need root.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& folder)
        : m_folder(folder) {
        if (Run("chattr", {"+i", folder}) == 0) {
            m_undo = {"chattr", {"-i", folder}};
            m_refusal = QString::fromLocal8Bit(std::strerror(EPERM));
        } else if (Run("mount", {"--bind", folder, folder}) == 0) {
            m_undo = {"umount", {folder}};
            m_refusal = QString::fromLocal8Bit(std::strerror(EROFS));
            if (Run("mount", {"-o", "remount,ro,bind", folder}) != 0)
                return;
        } else {
            return;
        }
        m_made = !QFile(folder + "/probe").open(QIODevice::WriteOnly);
    }
    ~UnwritableFolder() {
        if (!m_undo.first.isEmpty())
            Run(m_undo.first, m_undo.second);
    }
    bool made() const { return m_made; }
    // What the system answers to a write there.
    const QString& refusal() const { return m_refusal; }

private:
    QString m_folder;
    std::pair<QString, QStringList> m_undo;
    QString m_refusal;
    bool m_made = false;
};

// A file system of 1 MiB mounted on a folder for the test's life.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder)
        : m_folder(folder)
        , m_mounted(Run("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", folder}) == 0) {}
    ~SmallFileSystem() {
        if (m_mounted)
            Run("umount", {m_folder});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted;
};
} // namespace

class RefusingDestinationTest : public FaultsTest {
protected:
    void SetUp() override {
        FaultsTest::SetUp();
        QDir().mkpath(destination);
        writeFile(sources + "/notes.txt", QByteArray(200 * 1024, 'n'));
        writeFile(sources + "/big.bin", QByteArray(2 * 1024 * 1024, 'b'));
    }

    void writeEarlierBackups() {
        writeFile(destination + "/notes.txt Backup.txt", "earlier notes");
        writeFile(destination + "/big.bin Backup.bin", QByteArray(900 * 1024, 'e'));
        earlier = QDir(destination).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : earlier)
            earlierContent << readFile(destination + u'/' + name);
    }

    // A Backup Now run over both files: each is refused, the earlier backups stay, each
    // refusal is in the log and the status line says the run had problems.
    void expectTheRunToKeepEverything(const QString& reason) {
        session.writeSettings("[Tallowick]\nStartStopState=Off\nWhereOption=1\n"
                              "Include%20Date=Off\nPath=" +
                              destination.toUtf8() + "/\nFiles=\"" + sources.toUtf8() +
                              "/notes.txt;" + sources.toUtf8() + "/big.bin;\"\n");
        ChildProcess& program = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", program.pid()));
        ASSERT_TRUE(press(program.pid(), "Backup Now (Test)"));
        QString status;
        EXPECT_TRUE(WaitUntil([&] {
            const auto tree = session.accessibleTree(program.pid());
            const AccessibleObject* line = tree ? tree->find("panel", "Status") : nullptr;
            status = line ? line->description : QString();
            return status.startsWith("Auto Backup finished with 2 problem(s) at ");
        })) << status.toStdString();
        const QStringList log = QString::fromUtf8(readFile(session.tempFolder() + "/Tallowick.txt"))
                                    .split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(log.size(), 2);
        EXPECT_TRUE(log[0].startsWith("notes.txt was not backed up at ")) << log[0].toStdString();
        EXPECT_TRUE(log[1].startsWith("big.bin was not backed up at ")) << log[1].toStdString();
        for (const QString& line : log)
            EXPECT_TRUE(line.endsWith(": " + reason)) << line.toStdString();
        EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden), earlier);
        for (qsizetype i = 0; i < earlier.size(); ++i)
            EXPECT_EQ(readFile(destination + u'/' + earlier[i]), earlierContent[i]);
        session.closeWindow(*session.waitForWindow("Tallowick", program.pid()));
        EXPECT_EQ(program.waitForExit(), 0);
    }

    const QString sources = session.root() + "/sources";
    const QString destination = session.root() + "/backups";
    QStringList earlier;
    QList<QByteArray> earlierContent;
};

TEST_F(RefusingDestinationTest, AnUnwritableFolderKeepsTheEarlierBackups) {
    writeEarlierBackups();
    const UnwritableFolder unwritable(destination);
    if (!unwritable.made())
        GTEST_SKIP() << "neither chattr +i nor a read-only bind mount works here (both need "
                        "root); the unwritable destination is not tried";
    expectTheRunToKeepEverything(unwritable.refusal());
}

TEST_F(RefusingDestinationTest, AFullFileSystemKeepsTheEarlierBackups) {
    const SmallFileSystem small(destination);
    if (!small.mounted())
        GTEST_SKIP() << "a 1 MiB tmpfs cannot be mounted here (needs root); the full "
                        "destination is not tried";
    writeEarlierBackups();
    expectTheRunToKeepEverything(QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

namespace {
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

// Names that a shell, the archiver or the log could take for something else go through the
// adding, a per-file run and a zip run as plain names: each is backed up or reported, and no
// source file is changed or deleted.
TEST_F(FaultsTest, AwkwardNamesAreBackedUpOrReportedAndNeverTouched) {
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

    const QString logFile = session.tempFolder() + "/Tallowick.txt";
    const auto log = [&] {
        return QString::fromUtf8(readFile(logFile)).split("\r\n", Qt::SkipEmptyParts);
    };
    const auto runAndWaitFor = [&](const QString& status) {
        EXPECT_TRUE(press(pid, "Backup Now (Test)"));
        QString shown;
        EXPECT_TRUE(WaitUntil([&] {
            const auto tree = session.accessibleTree(pid);
            const AccessibleObject* line = tree ? tree->find("panel", "Status") : nullptr;
            shown = line ? line->description : QString();
            return shown.startsWith(status);
        })) << shown.toStdString();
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
    const QStringList perFileLines = log();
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
    const QStringList zipLines = log().mid(perFileLines.size());
    ASSERT_EQ(zipLines.size(), 1);
    EXPECT_TRUE(zipLines[0].startsWith("pipe was not backed up at "));
    // A file the zip run cannot gather is also reported at its step.
    EXPECT_EQ(AnswerFailureReports(session, pid, 1), QList<int>{156});

    EXPECT_EQ(FolderSnapshot(names), sources);
    session.closeWindow(*session.waitForWindow("Tallowick", pid));
    EXPECT_EQ(program.waitForExit(), 0);
}
