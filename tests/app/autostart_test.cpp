#include "app/autostart.h"
#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// Runs a command line tool and gives its exit code and output together.
struct ToolRun {
    int exitCode;
    QString output;
};
ToolRun RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

bool WaitForFile(const QString& path) {
    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    return QFile::exists(path);
}
} // namespace

TEST(AutostartTest, EntryIsWrittenReplacedAndRemoved) {
    EXPECT_EQ(DefaultConfigHome(), TestEnvironment::configFolder());
    QTemporaryDir configHome;
    const QString entry = configHome.filePath("autostart/tallowick.desktop");
    EXPECT_EQ(AutostartEntryPath(configHome.path()), entry);
    EXPECT_FALSE(IsRegisteredAtLogOn(configHome.path()));

    for (const char* executable : {"/opt/first/tallowick", "/opt/second/tallowick"}) {
        const AutostartResult added = RegisterAtLogOn(executable, configHome.path());
        ASSERT_TRUE(added.ok) << added.error.toStdString();
        EXPECT_TRUE(IsRegisteredAtLogOn(configHome.path()));
    }
    const QByteArray text = readFile(entry);
    EXPECT_TRUE(text.contains("\nExec=\"/opt/second/tallowick\"\n")) << text.toStdString();
    // A removed program is not started: the session checks TryExec first.
    EXPECT_TRUE(text.contains("\nTryExec=/opt/second/tallowick\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("first"));
    EXPECT_EQ(QDir(configHome.filePath("autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"tallowick.desktop"}); // no temporary file left beside it

    for (int removal = 0; removal < 2; ++removal) { // removing a missing entry is fine too
        const AutostartResult removed = UnregisterAtLogOn(configHome.path());
        EXPECT_TRUE(removed.ok) << removed.error.toStdString();
        EXPECT_FALSE(QFile::exists(entry));
        EXPECT_FALSE(IsRegisteredAtLogOn(configHome.path()));
    }
}

// The entry must be valid and must start exactly the executable it names, whatever its path
// holds: each program here records how it was called, started by the desktop's own launcher.
TEST(AutostartTest, OddExecutablePathsStartTheRightProgram) {
    struct Case {
        QString folderName;
        bool launchable;
    };
    const Case cases[] = {
        {"plain", true},
        {"with  two blanks", true},
        {"dollar $HOME and ${PATH}", true},
        {"back`tick`", true},
        {"double \"quoted\"", true},
        {"single 'quoted'", true},
        {"back\\slash \\n", true},
        {"semi;colon & amp | pipe > out < in", true},
        {"star * ques? hash # tilde ~ (paren)", true},
        {"equals=sign [group]", true},
        {"umlaut äöü", true},
        {"line\nfeed", true},
        {"tab\tstop", true},
        // Written correctly as "%%", but GLib's launcher looks the program up before it turns
        // "%%" back into "%", so it cannot start such a path.
        {"100% sure %f %u", false},
    };
    for (const auto& [folderName, launchable] : cases) {
        SCOPED_TRACE(folderName.toStdString());
        QTemporaryDir root;
        const QString program = root.filePath(folderName + "/run me.sh");
        const QString marker = root.filePath("started");
        writeFile(program,
                  QStringLiteral("#!/bin/sh\nprintf '%s' \"$0\" > '%1.part' && mv '%1.part' '%1'\n")
                      .arg(marker)
                      .toUtf8());
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

        const AutostartResult added = RegisterAtLogOn(program, root.path());
        ASSERT_TRUE(added.ok) << added.error.toStdString();
        const QString entry = AutostartEntryPath(root.path());
        const ToolRun validation = RunTool("desktop-file-validate", {entry});
        EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
        EXPECT_EQ(validation.output, QString()) << readFile(entry).toStdString();

        if (!launchable)
            continue;
        const ToolRun launch = RunTool("gio", {"launch", entry});
        EXPECT_EQ(launch.exitCode, 0) << launch.output.toStdString();
        ASSERT_TRUE(WaitForFile(marker)) << readFile(entry).toStdString();
        EXPECT_EQ(QString::fromUtf8(readFile(marker)), program);
    }
}

TEST(AutostartTest, FailuresAreReportedAndNothingIsRegistered) {
    QTemporaryDir configHome;
    // A plain file where the autostart folder must be (root ignores permission bits).
    writeFile(configHome.filePath("autostart"), "not a folder");
    const QString entry = AutostartEntryPath(configHome.path());

    const AutostartResult added = RegisterAtLogOn("/opt/tallowick", configHome.path());
    EXPECT_FALSE(added.ok);
    EXPECT_TRUE(added.error.contains(entry)) << added.error.toStdString();
    EXPECT_TRUE(added.error.contains("Not a directory")) << added.error.toStdString();
    EXPECT_FALSE(IsRegisteredAtLogOn(configHome.path()));
    EXPECT_TRUE(UnregisterAtLogOn(configHome.path()).ok); // nothing there to remove

    // A folder in the entry's place cannot be deleted as an entry.
    QTemporaryDir other;
    writeFile(AutostartEntryPath(other.path()) + "/inside", "x");
    const AutostartResult removed = UnregisterAtLogOn(other.path());
    EXPECT_FALSE(removed.ok);
    EXPECT_TRUE(removed.error.contains(AutostartEntryPath(other.path())))
        << removed.error.toStdString();
    EXPECT_FALSE(IsRegisteredAtLogOn(other.path()));
}

TEST(AutostartTest, AnEntrySwitchedOffByTheDesktopIsNotRegistered) {
    QTemporaryDir configHome;
    ASSERT_TRUE(RegisterAtLogOn("/opt/tallowick", configHome.path()).ok);
    const QString entry = AutostartEntryPath(configHome.path());
    writeFile(entry, readFile(entry) + "Hidden = true\n");
    EXPECT_FALSE(IsRegisteredAtLogOn(configHome.path()));
}
