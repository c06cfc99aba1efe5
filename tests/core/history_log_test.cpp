/*
 * Tests where the history log lives and how lines are appended to it. The tests cover forming the
 * log's path, choosing its folder from TEMP, XDG_STATE_HOME and HOME, writing CR LF line ends with
 * control characters escaped, refusing files planted at the log's place, switching to an old log
 * past a size limit, and removing the log. Some tests run concurrent writers, either threads or
 * forked processes, then check that each line appears whole and exactly once. Each test works in
 * its own temporary folder under the test root.
 */
#include "core/failure.h"
#include "core/history_log.h"
#include "core/platform.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// An invalid folder fails the current test, but the path is still returned so the test can go on.
QString freshFolder(QTemporaryDir& dir) {
    EXPECT_TRUE(dir.isValid());
    return dir.path();
}

// Sets or unsets environment variables for one scope.
class ScopedEnvironment {
public:
    // Records whether each variable was set, and to what, before changing it; a nullopt value
    // means the variable is unset for the scope.
    ScopedEnvironment(std::map<const char*, std::optional<QString>> values) {
        for (const auto& [name, value] : values) {
            m_saved[name] = qEnvironmentVariableIsSet(name)
                                ? std::optional<QByteArray>(qgetenv(name))
                                : std::nullopt;
            if (value)
                qputenv(name, QFile::encodeName(*value));
            else
                qunsetenv(name);
        }
    }
    // Puts each variable back as it was, unsetting those that had not been set.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    std::map<const char*, std::optional<QByteArray>> m_saved;
};

// Keeps only the permission bits, including the setuid, setgid and sticky bits, and drops the file
// type.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}
} // namespace

// An empty folder gives an empty path, not a log at the root of the file system.
TEST(HistoryLogTest, PathIsTheProductNameInTheTemporaryFolder) {
    EXPECT_EQ(FormHistoryLogPath("/tmp/a b"), "/tmp/a b/Tallowick.txt");
    EXPECT_EQ(FormHistoryLogPath(""), "");
    EXPECT_EQ(FormOldHistoryLogPath("/tmp/a b/Tallowick.txt"), "/tmp/a b/Tallowick.old.txt");
}

// The log lasts where it is kept: in the folder TEMP names (its private part when others may
// write there), else in the user's state folder, which only the user may open.
TEST(HistoryLogTest, PlaceWithAndWithoutTemp) {
    // "own" is private (0700), so the log goes straight into it. "shared" is world-writable with
    // the sticky bit, like /tmp, so the log goes into a private subfolder named with the user id.
    // Without TEMP, only an absolute XDG_STATE_HOME is used; a relative one falls back to HOME's
    // .local/state.
    QTemporaryDir dir(TestEnvironment::root() + "/place-XXXXXX");
    const QString root = freshFolder(dir);
    const QString uid = QString::number(::getuid());
    for (const char* folder : {"own", "shared", "home", "state", "system"})
        QDir().mkpath(root + "/" + folder);
    ::chmod(QFile::encodeName(root + "/own").constData(), 0700);
    ::chmod(QFile::encodeName(root + "/shared").constData(), 01777);
    struct Case {
        const char* what;
        std::optional<QString> temp;
        std::optional<QString> stateHome;
        QString log;
    };
    const QList<Case> cases = {
        {"TEMP of this user only", root + "/own", root + "/state", root + "/own/Tallowick.txt"},
        {"TEMP shared like /tmp", root + "/shared", root + "/state",
         root + "/shared/tallowick-" + uid + "/Tallowick.txt"},
        {"no TEMP, XDG_STATE_HOME set", std::nullopt, root + "/state",
         root + "/state/tallowick/Tallowick.txt"},
        {"no TEMP, no XDG_STATE_HOME", std::nullopt, std::nullopt,
         root + "/home/.local/state/tallowick/Tallowick.txt"},
        {"no TEMP, a relative XDG_STATE_HOME", std::nullopt, QString("state"),
         root + "/home/.local/state/tallowick/Tallowick.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment environment({{"TEMP", c.temp},
                                       {"XDG_STATE_HOME", c.stateHome},
                                       {"HOME", root + "/home"},
                                       {"TMPDIR", root + "/system"}});
        const TemporaryFolder temporary = ResolveTemporaryFolder();
        ASSERT_TRUE(temporary.usable()) << temporary.error.toStdString();
        const QString log = ResolveHistoryLogPath(temporary);
        EXPECT_EQ(log, c.log);
        // Whichever place is chosen, the folder that holds the log must be private to the user.
        EXPECT_EQ(modeOf(QFileInfo(log).path()), 0700u);
        QFile::remove(log); // two cases share the default place
        AppendHistoryLine(log, "a.txt was backup saved at now");
        // The appended line ends with CR LF whatever the platform's line end.
        EXPECT_EQ(readFile(log), QByteArray("a.txt was backup saved at now\r\n"));
        // The zip work folder stays in the temporary folder whatever the log's place.
        if (!c.temp) {
            // Without TEMP, the temporary folder comes from TMPDIR, again as a private subfolder
            // named with the user id.
            EXPECT_EQ(temporary.path, root + "/system/tallowick-" + uid);
        }
    }
}

// Line breaks and other control characters in a name are written as backslash escapes, so a name
// cannot start a fake line. Non-ASCII text stays as UTF-8, and an empty line gives a bare CR LF.
TEST(HistoryLogTest, LinesAreAppendedWithCrLfAndControlCharactersEscaped) {
    QTemporaryDir dir(TestEnvironment::root() + "/log-XXXXXX");
    const QString log = FormHistoryLogPath(freshFolder(dir));
    AppendHistoryLine(log, "report.doc was backup saved at 12/7/26 1:05:09 PM");
    AppendHistoryLine(log, QString::fromUtf8("Büro\nfake line\r.txt\x1b was backup saved"));
    AppendHistoryLine(log, "");
    EXPECT_EQ(readFile(log), "report.doc was backup saved at 12/7/26 1:05:09 PM\r\n"
                             "B\xc3\xbcro\\nfake line\\r.txt\\x1b was backup saved\r\n"
                             "\r\n");
}

// A missing folder makes the append throw, and the description is the system's own wording for
// that error.
TEST(HistoryLogTest, AFailedAppendThrowsTheSystemsWording) {
    QTemporaryDir dir(TestEnvironment::root() + "/log-XXXXXX");
    try {
        AppendHistoryLine(freshFolder(dir) + "/missing/Tallowick.txt", "line");
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), "No such file or directory");
    }
}

// Running copies of the program append to one log; no line may be cut by another.
TEST(HistoryLogTest, LinesFromConcurrentWritersStayWhole) {
    QTemporaryDir dir(TestEnvironment::root() + "/log-XXXXXX");
    const QString log = FormHistoryLogPath(freshFolder(dir));
    constexpr int kWriters = 4;
    constexpr int kLines = 200;
    std::vector<std::unique_ptr<QThread>> writers;
    for (int w = 0; w < kWriters; ++w) {
        const QString line = QString(3000, QChar(u'a' + w));
        writers.emplace_back(QThread::create([log, line] {
            for (int i = 0; i < kLines; ++i)
                AppendHistoryLine(log, line);
        }));
        writers.back()->start();
    }
    for (auto& writer : writers)
        writer->wait();
    const QList<QByteArray> lines = readFile(log).split('\n');
    // Splitting on '\n' leaves an empty piece after the last line end, hence one more piece than
    // there are lines.
    ASSERT_EQ(lines.size(), kWriters * kLines + 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // Each piece is its 3000 letters plus the '\r' left over from the CR LF.
        ASSERT_EQ(line.size(), 3001);
        EXPECT_EQ(line, QByteArray(3000, line[0]) + '\r') << "line " << i;
    }
}

// Whatever was planted as the log is refused and left as it was: nothing is written through a
// link, into another user's file or into another name of a file.
TEST(HistoryLogTest, APlantedLogIsRefusedAndItsTargetUntouched) {
    // Each case plants something at the log's path, and the append must fail with the case's exact
    // reason.
    struct Case {
        const char* what;
        std::function<void(const QString& log, const QString& target)> plant;
        const char* reason;
    };
    QList<Case> cases = {
        {"link to a file",
         [](const QString& log, const QString& target) { QFile::link(target, log); },
         "it is a symbolic link"},
        {"link to a folder",
         [](const QString& log, const QString& target) {
             QFile::link(QFileInfo(target).path(), log);
         },
         "it is a symbolic link"},
        {"dangling link",
         [](const QString& log, const QString& target) { QFile::link(target + ".new", log); },
         "it is a symbolic link"},
        {"another name of a file",
         [](const QString& log, const QString& target) {
             ::link(QFile::encodeName(target).constData(), QFile::encodeName(log).constData());
         },
         "it is linked to another file"},
        {"named pipe",
         [](const QString& log, const QString&) {
             ::mkfifo(QFile::encodeName(log).constData(), 0600);
         },
         "it is not a regular file"},
    };
    // Only root can give a file away; here that is how another user's file comes about.
    if (::geteuid() == 0)
        cases.append({"another user's file",
                      [](const QString& log, const QString&) {
                          writeFile(log, "theirs\n");
                          ASSERT_EQ(::chown(QFile::encodeName(log).constData(), 65534, 65534), 0);
                      },
                      "it is another user's file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir(TestEnvironment::root() + "/planted-XXXXXX");
        const QString folder = freshFolder(dir);
        // The target lives in its own folder, so any file an append creates beside it, such as
        // through the dangling link, shows up in the folder listing.
        const QString target = folder + "/victim/notes.txt";
        writeFile(target, "precious\n");
        const QString log = FormHistoryLogPath(folder);
        c.plant(log, target);
        // A pipe is not read: that would wait for a writer.
        const auto contentOf = [&] {
            return QFileInfo(log).isFile() ? readFile(log) : "<not read>";
        };
        const QByteArray before = contentOf();
        try {
            AppendHistoryLine(log, "a.txt was backup saved at now");
            ADD_FAILURE() << "appended";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), c.reason);
        }
        // The target keeps its text, and its folder still holds only that one file.
        EXPECT_EQ(readFile(target), "precious\n");
        EXPECT_EQ(QDir(folder + "/victim").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"notes.txt"});
        // Whatever was planted is itself left unchanged by the refused append.
        EXPECT_EQ(contentOf(), before);
    }
}

// Past the limit the log becomes the old log, replacing an older one, and a new one starts; a
// single line longer than the limit still goes in whole.
TEST(HistoryLogTest, ALogPastItsLimitStartsAnew) {
    // A 30-byte limit is passed straight to AppendWhole, so the switch can be seen with a few
    // lines.
    QTemporaryDir dir(TestEnvironment::root() + "/limit-XXXXXX");
    const QString log = FormHistoryLogPath(freshFolder(dir));
    const QString old = FormOldHistoryLogPath(log);
    const auto append = [&](const QByteArray& line) { AppendWhole(log, line + "\r\n", 30, old); };
    append("one 5678901"); // 13 bytes
    append("two 5678901"); // 26
    append("three 78901"); // 39 > 30: a new file
    EXPECT_EQ(readFile(old), "one 5678901\r\ntwo 5678901\r\n");
    EXPECT_EQ(readFile(log), "three 78901\r\n");
    append("four 678901");
    append("five 678901"); // replaces the older old log
    EXPECT_EQ(readFile(old), "three 78901\r\nfour 678901\r\n");
    EXPECT_EQ(readFile(log), "five 678901\r\n");
    // 40 bytes plus CR LF is 42, more than the limit on its own, yet it is written whole into an
    // empty log; the second such line then moves it to the old log.
    const QByteArray longLine(40, 'x');
    append(longLine);
    append(longLine);
    EXPECT_EQ(readFile(old), longLine + "\r\n");
    EXPECT_EQ(readFile(log), longLine + "\r\n");
}

// Two running copies append across the switch at 8 MiB: every line is in one of the two files
// exactly once and whole, and the old log is not written to after the switch.
TEST(HistoryLogTest, TwoWritersAcrossTheSwitchLoseNoLine) {
    // Forked processes stand in for separate running copies of the program. Each line is 20
    // characters of header plus 1000 letters plus CR LF, 1022 bytes, so 12000 lines make about
    // 12.3 MB, well past the 8 MiB switch.
    QTemporaryDir dir(TestEnvironment::root() + "/switch-XXXXXX");
    const QString log = FormHistoryLogPath(freshFolder(dir));
    constexpr int kWriters = 2;
    constexpr int kLines = 6000;
    const auto lineOf = [](int writer, int n) {
        return QStringLiteral("writer %1 line %2 ").arg(writer).arg(n, 5, 10, QChar(u'0')) +
               QString(1000, QChar(u'a' + writer));
    };
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child counts failed appends instead of stopping, and _exit reports them through the
        // exit code without running the exit handlers inherited from the parent.
        if (child == 0) {
            int failed = 0;
            for (int n = 0; n < kLines; ++n) {
                try {
                    AppendHistoryLine(log, lineOf(w, n));
                } catch (const Failure&) {
                    ++failed;
                }
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    const QByteArray older = readFile(FormOldHistoryLogPath(log));
    const QByteArray current = readFile(log);
    // A combined size past the limit proves that a switch took place; the old log itself must not
    // exceed the limit.
    ASSERT_GT(older.size() + current.size(), kHistoryLogLimit) << "no switch happened";
    EXPECT_LE(older.size(), kHistoryLogLimit);
    EXPECT_FALSE(older.isEmpty());
    QSet<QString> expected;
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kLines; ++n)
            expected.insert(lineOf(w, n));
    QSet<QString> seen;
    for (const QByteArray& text : {older, current}) {
        ASSERT_TRUE(text.endsWith("\r\n"));
        // The final CR LF is removed before splitting, so no empty piece is taken for a line.
        const QStringList lines = QString::fromUtf8(text.chopped(2)).split("\r\n");
        for (const QString& line : lines) {
            // Every piece must be one of the expected lines, which catches cut or merged lines,
            // and none may appear twice.
            ASSERT_TRUE(expected.contains(line))
                << "cut or unknown: " << line.left(40).toStdString();
            ASSERT_FALSE(seen.contains(line)) << "twice: " << line.left(40).toStdString();
            seen.insert(line);
        }
    }
    EXPECT_EQ(seen.size(), expected.size());
}

// RemoveHistoryLog returns an empty text when both files are gone, including when neither existed.
// Otherwise it names the file that stayed, followed by a reason.
TEST(HistoryLogTest, RemovingTakesBothFilesOrSaysWhichStayed) {
    QTemporaryDir dir(TestEnvironment::root() + "/remove-XXXXXX");
    const QString folder = freshFolder(dir);
    const QString log = FormHistoryLogPath(folder);
    const QString old = FormOldHistoryLogPath(log);
    EXPECT_EQ(RemoveHistoryLog(log), ""); // neither there
    writeFile(log, "new\r\n");
    writeFile(old, "old\r\n");
    EXPECT_EQ(RemoveHistoryLog(log), "");
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(QFile::exists(old));

    // A link goes, not what it points to.
    writeFile(folder + "/elsewhere.txt", "kept");
    QFile::link(folder + "/elsewhere.txt", log);
    // A symbolic link at the log's path is removed, and the file it points to keeps its text.
    EXPECT_EQ(RemoveHistoryLog(log), "");
    EXPECT_FALSE(QFileInfo(log).isSymLink());
    EXPECT_EQ(readFile(folder + "/elsewhere.txt"), "kept");

    // A folder at the old log's path cannot be removed as a file; the problem names that path,
    // while the current log is still removed.
    QDir().mkpath(old);
    writeFile(log, "new\r\n");
    const QString problem = RemoveHistoryLog(log);
    EXPECT_TRUE(problem.startsWith(old + ": ")) << problem.toStdString();
    EXPECT_FALSE(QFile::exists(log));
}
