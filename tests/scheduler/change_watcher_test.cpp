/*
 * Checks ChangeWatcher against real folders and real saves while the test owns the clock. The
 * fixture keeps a millisecond value `now` that the watcher reads through the lambda it is built
 * with, and a list `heard` that fills from the watcher's fileChanged signal. A typical test lists
 * files with setFiles, saves, waits until the save is heard, then moves `now` on and calls
 * checkDue and takeDue to see which files are due. One test runs the binary again inside a user
 * namespace with a lowered watch limit, and the last test checks only the wording of the notices
 * about unwatched files.
 */
#include "scheduler/change_watcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
constexpr qint64 kSecond = 1000;

// Opening with Truncate writes into the existing file rather than replacing it. The file is closed
// when `file` goes out of scope, and an ASSERT here returns only from this helper.
void SaveInPlace(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}

// As editors save: a new file under another name, renamed over the old one.
void SaveByRename(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
    // Without commit, QSaveFile throws away the temporary file and the old contents stay, so this
    // line is the rename the watcher should hear.
    ASSERT_TRUE(file.commit());
}

// Real folders and real saves; time is the test's, so quiet periods pass at once.
class ChangeWatcherTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return root.path() + '/' + name; }

    // Waits until the watcher has heard of a change to file. Notices arrive in order, so
    // everything saved before it has been heard of too.
    void waitUntilHeard(const QString& file) {
        // qWaitFor runs the event loop, which is where the watcher's notices get delivered.
        // Clearing afterwards means the next wait needs a fresh notice, not one left over from
        // earlier.
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(file); }, 10000))
            << file.toStdString();
        heard.clear();
    }
    // The files due when the clock has moved on by ms.
    QStringList dueAfter(qint64 ms) {
        // The clock only moves here and in the tests themselves, so a quiet period can pass
        // without real time passing.
        now += ms;
        watcher.checkDue();
        // Whatever checkDue found due is collected here, so each call reports only newly due
        // files.
        return watcher.takeDue();
    }

    QTemporaryDir root;
    qint64 now = 1000 * kSecond;
    ChangeWatcher watcher{[this] { return now; }};
    QStringList heard;
    QMetaObject::Connection hearing = QObject::connect(
        &watcher, &ChangeWatcher::fileChanged, [this](const QString& file) { heard << file; });
};

// Each case saves in its own way and then saves marker.txt as a fence. Once the marker is heard,
// any notice from the case's own save has been heard too, so the due list shows exactly whether
// a.txt counted as changed.
TEST_F(ChangeWatcherTest, ListedNamesCountAndOthersAreIgnored) {
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> save;
        bool listedChanged;
    };
    const QList<Case> cases = {
        {"in place", [](const QString& f) { SaveInPlace(f + "/a.txt", "new"); }, true},
        {"by rename over", [](const QString& f) { SaveByRename(f + "/a.txt", "new"); }, true},
        {"deleted and created",
         [](const QString& f) {
             QFile::remove(f + "/a.txt");
             SaveInPlace(f + "/a.txt", "new");
         },
         true},
        {"lock and swap files beside",
         [](const QString& f) {
             SaveInPlace(f + "/.~lock.a.txt#", "lock");
             SaveInPlace(f + "/.a.txt.swp", "swap");
             QFile::remove(f + "/.~lock.a.txt#");
         },
         false},
        {"an unlisted file", [](const QString& f) { SaveByRename(f + "/b.txt", "b"); }, false},
        {"a backup of it in a folder inside",
         [](const QString& f) {
             QDir(f).mkdir("Backups");
             SaveByRename(f + "/Backups/a.txt", "copy");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps lock files, swap files and the Backups folder from
        // spilling into the next case.
        QTemporaryDir folder(path("XXXXXX"));
        const QString listed = folder.path() + "/a.txt";
        const QString marker = folder.path() + "/marker.txt";
        SaveInPlace(listed, "old");
        // marker.txt does not exist yet but still counts, because its folder does. The count is
        // per file: two files in one folder give 2.
        watcher.setFiles({listed, marker});
        ASSERT_EQ(watcher.watchedCount(), 2);

        c.save(folder.path());
        SaveInPlace(marker, "after");
        waitUntilHeard(marker);

        // One millisecond short of the quiet period nothing is due, and one more makes it due.
        // This pins the boundary exactly.
        EXPECT_EQ(dueAfter(ChangeWatcher::kQuietMs - 1), QStringList());
        const QStringList expected =
            c.listedChanged ? QStringList{listed, marker} : QStringList{marker};
        EXPECT_EQ(dueAfter(1), expected);
        // Once everything due has been taken, nothing is pending, so there is no next time to wake
        // for.
        EXPECT_EQ(watcher.nextDueMs(), std::nullopt);
    }
}

// Twenty saves are made 500 ms apart, and the clock is checked after each. None of them is ever
// quiet long enough.
TEST_F(ChangeWatcherTest, ABurstOfSavesMakesOneBackupWhenItIsQuiet) {
    const QString file = path("a.txt");
    watcher.setFiles({file});
    QSignalSpy due(&watcher, &ChangeWatcher::due);
    for (int save = 0; save < 20; ++save) {
        SaveByRename(file, QByteArray::number(save));
        waitUntilHeard(file);
        EXPECT_EQ(dueAfter(500), QStringList());
    }
    // Each save moved the moment: the quiet period counts from the last one.
    EXPECT_EQ(dueAfter(ChangeWatcher::kQuietMs - 501), QStringList());
    EXPECT_EQ(due.count(), 0);
    EXPECT_EQ(dueAfter(1), QStringList{file});
    EXPECT_EQ(due.count(), 1);
    // Nothing waits any more, so no timer runs.
    EXPECT_EQ(watcher.nextDueMs(), std::nullopt);
    // The burst was backed up once, and it does not come due again after any amount of waiting.
    EXPECT_EQ(dueAfter(10 * ChangeWatcher::kSpacingMs), QStringList());
}

// log.txt is saved every second from 0 to 149, and other.txt once at 130. The clock is checked
// every second until 239.
TEST_F(ChangeWatcherTest, AFileWrittenWithoutPauseIsBackedUpOnceAMinuteAndOnceAfter) {
    const QString file = path("log.txt");
    const QString other = path("other.txt");
    watcher.setFiles({file, other});
    const qint64 start = now;
    QList<qint64> backups;
    QList<qint64> otherBackups;
    for (int second = 0; second < 240; ++second) {
        if (second < 150) {
            SaveByRename(file, QByteArray::number(second));
            waitUntilHeard(file);
        }
        if (second == 130) {
            // A file saved just after its backup waits for the minute to pass too, but
            // another file does not wait for it.
            SaveInPlace(other, "x");
            waitUntilHeard(other);
        }
        // The check comes before the clock moves on, so it sees the saves made in the same second.
        const QStringList due = dueAfter(0);
        if (due.contains(file))
            backups << (now - start) / kSecond;
        if (due.contains(other))
            otherBackups << (now - start) / kSecond;
        now += kSecond;
    }
    // No change waits more than a minute from the first one after the last backup.
    EXPECT_EQ(backups, (QList<qint64>{60, 121, 181}));
    EXPECT_EQ(otherBackups, QList<qint64>{140});
}

TEST_F(ChangeWatcherTest, AFolderThatDoesNotExistIsWatchedOnceItAppears) {
    const QString file = path("new/deeper/a.txt");
    watcher.setFiles({file, path("b.txt")});
    // Only b.txt is watched: its folder exists even though the file itself does not.
    EXPECT_EQ(watcher.watchedCount(), 1);
    ASSERT_EQ(watcher.unwatched().size(), 1);
    EXPECT_EQ(watcher.unwatched()[0].file, file);
    EXPECT_EQ(watcher.unwatched()[0].why.refusal, WatchRefusal::Missing);

    QSignalSpy watches(&watcher, &ChangeWatcher::watchesChanged);
    // Both folders and the file at once: the file may be written before its folder's watch
    // is set, and still counts as changed.
    ASSERT_TRUE(QDir().mkpath(path("new/deeper")));
    SaveInPlace(file, "first");
    waitUntilHeard(file);
    EXPECT_EQ(watcher.watchedCount(), 2);
    EXPECT_TRUE(watcher.unwatched().isEmpty());
    // EXPECT_GE because each new folder level may report a change of its own.
    EXPECT_GE(watches.count(), 1);
    EXPECT_EQ(dueAfter(ChangeWatcher::kQuietMs), QStringList{file});
}

TEST_F(ChangeWatcherTest, AFolderMovedAwayAndBackIsWatchedAgain) {
    ASSERT_TRUE(QDir().mkpath(path("work")));
    const QString file = path("work/a.txt");
    SaveInPlace(file, "old");
    watcher.setFiles({file});

    QSignalSpy watches(&watcher, &ChangeWatcher::watchesChanged);
    ASSERT_TRUE(QDir().rename(path("work"), path("away")));
    // Renaming the folder away takes its watch with it, and watchesChanged says so.
    ASSERT_TRUE(watches.wait(10000));
    EXPECT_EQ(watcher.watchedCount(), 0);
    // Its files are not reported under the old path while it is away.
    SaveInPlace(path("away/a.txt"), "elsewhere");
    ASSERT_TRUE(QDir().rename(path("away"), path("work")));
    // Renaming the folder back makes the watch come back, and the file counts as changed, because
    // its contents may differ from before.
    waitUntilHeard(file);
    EXPECT_EQ(watcher.watchedCount(), 1);
    EXPECT_EQ(dueAfter(ChangeWatcher::kQuietMs), QStringList{file});

    // A save by rename after the return is heard, which shows the new watch is live and not just
    // counted.
    SaveByRename(file, "back");
    waitUntilHeard(file);
}

TEST_F(ChangeWatcherTest, FollowsAChangeOfTheList) {
    ASSERT_TRUE(QDir().mkpath(path("one")));
    ASSERT_TRUE(QDir().mkpath(path("two")));
    watcher.setFiles({path("one/a.txt")});
    // The second list replaces the first, so the later save to one/a.txt is never reported.
    watcher.setFiles({path("two/b.txt")});
    SaveInPlace(path("one/a.txt"), "a");
    SaveInPlace(path("two/b.txt"), "b");
    waitUntilHeard(path("two/b.txt"));
    EXPECT_EQ(dueAfter(ChangeWatcher::kQuietMs), QStringList{path("two/b.txt")});

    watcher.setFiles({});
    EXPECT_EQ(watcher.watchedCount(), 0);
    EXPECT_TRUE(watcher.unwatched().isEmpty());
}

// The system's limit of watches, lowered in a user namespace of its own so nothing else on
// the machine feels it: the test runs itself again in there.
TEST_F(ChangeWatcherTest, FoldersPastTheSystemsLimitAreReported) {
    constexpr int kLimit = 3;
    if (qEnvironmentVariableIsSet("TALLOWICK_WATCH_LIMIT_SET")) {
        QStringList files;
        // Each file sits in a folder of its own, so each needs a watch of its own. kLimit + 2
        // folders are listed, which leaves two refused.
        for (int folder = 0; folder < kLimit + 2; ++folder) {
            ASSERT_TRUE(QDir().mkpath(path(QString::number(folder))));
            files << path(QString::number(folder) + "/a.txt");
        }
        watcher.setFiles(files);
        EXPECT_EQ(watcher.watchedCount(), kLimit);
        // The first ones listed have the watches.
        ASSERT_EQ(watcher.unwatched().size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(watcher.unwatched()[i].file, files[kLimit + i]);
            EXPECT_EQ(watcher.unwatched()[i].why.refusal, WatchRefusal::NoRoom);
            EXPECT_FALSE(watcher.unwatched()[i].why.errorText.isEmpty());
        }
        // The watched ones still work.
        SaveInPlace(files[0], "x");
        waitUntilHeard(files[0]);
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TALLOWICK_WATCH_LIMIT_SET", "1");
    child.setProcessEnvironment(environment);
    // unshare -Ur makes a user namespace in which the process is root, so it may lower its own
    // watch limit. Exit code 77 stands for a write that failed. sh passes the argument after the
    // script as $0, and exec runs this binary again, limited to this test.
    child.start("unshare",
                {"-Ur", "sh", "-c",
                 QString("echo %1 > /proc/sys/user/max_inotify_watches || exit 77; exec \"$0\" "
                         "--gtest_filter=ChangeWatcherTest.FoldersPastTheSystemsLimitAreReported")
                     .arg(kLimit),
                 QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Having no unshare, no namespace, or no limit of its own there is a reason to skip, not a
    // failure.
    if (child.error() == QProcess::FailedToStart || child.exitCode() == 77 ||
        child.readAllStandardError().contains("unshare failed"))
        GTEST_SKIP() << "no user namespace with a limit of its own here";
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}
} // namespace

// Reasons are grouped in the order they first appear. The short notice names up to three files by
// file name and adds "and N more". The history line names every file by full path and includes the
// time it is given. Missing and NoRoom use set phrases, while Other shows its error text. The %1
// in a name is kept as written, and an empty list gives two empty strings.
TEST(UnwatchedNoticeTest, SaysWhyAndNamesAFewFiles) {
    const WatchStart missing{WatchRefusal::Missing, {}};
    const WatchStart full{WatchRefusal::NoRoom, "No space left on device"};
    const WatchStart denied{WatchRefusal::Other, "Permission denied"};
    struct Case {
        QList<ChangeWatcher::Unwatched> unwatched;
        QString notice;
        QString historyLine;
    };
    const QList<Case> cases = {
        {{}, "", ""},
        {{{"/new/a.txt", missing}},
         "Changes to 1 file are not watched: the folder does not exist yet (a.txt); the interval "
         "backs it up.",
         "Changes to 1 file are not watched since 13.12.2026 17:00:00: the folder does not exist "
         "yet (/new/a.txt); the interval backs it up."},
        {{{"/1/a%1.txt", full},
          {"/2/b.txt", denied},
          {"/3/c.txt", full},
          {"/4/d.txt", full},
          {"/5/e.txt", full},
          {"/6/f.txt", full}},
         "Changes to 6 files are not watched: the system's limit of watched folders is reached "
         "(a%1.txt, c.txt, d.txt and 2 more); Permission denied (b.txt); the interval backs them "
         "up.",
         "Changes to 6 files are not watched since 13.12.2026 17:00:00: the system's limit of "
         "watched folders is reached (/1/a%1.txt, /3/c.txt, /4/d.txt, /5/e.txt, /6/f.txt); "
         "Permission denied (/2/b.txt); the interval backs them up."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnwatchedNotice(c.unwatched), c.notice);
        EXPECT_EQ(UnwatchedHistoryLine(c.unwatched, "13.12.2026 17:00:00"), c.historyLine);
    }
}
