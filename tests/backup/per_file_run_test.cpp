/*
 * Drives SaveAll end to end on real folders, copying each listed entry to its own backup file. It
 * checks the copies' names, contents, times and inodes, the history log lines, the observer's
 * per-entry results and the summary. The helpers set and read nanosecond file times through
 * utimensat and stat, and detect a process blocked in openat through /proc. Most tests take
 * options() from BackupTest, set the entries and naming choices, run SaveAll with a
 * RecordingObserver, then inspect dest and historyLines(). Several run more than once to see what
 * is remembered through RunMemory or relearned from the folder. Fixtures cover a full device,
 * one-second timestamps and an XFS mount; the XFS fixture skips when its mount cannot be made.
 */
#include "backup/file_states.h"
#include "backup/run_memory.h"
#include "backup/temporary_files.h"
#include "backup_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// A fixed past modification time, so a copy that keeps the source's time is told apart from one
// stamped with the time of the run.
const QDateTime kOldTime(QDate(2020, 3, 4), QTime(5, 6, 7));

// The file is opened read-write because QFile sets times only on an open file. A failed ASSERT
// returns from this void helper early.
void setModified(const QString& file, const QDateTime& when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// stat follows symbolic links. On failure a test failure is recorded and a zeroed struct is
// returned.
struct stat statOf(const QString& file) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
    return info;
}

// UTIME_OMIT in the first slot leaves the access time alone. The second slot sets the modification
// time to the exact nanosecond. Flags 0 follows links.
void setModifiedExactly(const QString& file, const struct timespec& when) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

// Whether the process is blocked in a call that opens a file.
bool waitsInOpen(qint64 processId) {
    // The first space-separated field of /proc/<pid>/syscall is the number of the call the process
    // is blocked in. It is false when the file cannot be read or the process is in another call.
    QFile calls(QStringLiteral("/proc/%1/syscall").arg(processId));
    return calls.open(QIODevice::ReadOnly) &&
           calls.readAll().split(' ').value(0) == QByteArray::number(SYS_openat);
}

// The product is taken in qint64 so that seconds times 10^9 cannot overflow a narrower time_t. The
// whole time then compares in one EXPECT_EQ.
qint64 nanoseconds(const struct timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

class PerFileRunTest : public BackupTest {};

TEST_F(PerFileRunTest, CopiesUnderEveryNameFormInBothDestinations) {
    struct Case {
        DestinationChoice destination;
        bool stamp;
        StampForm form;
        QString folder; // relative to the test folder
        QString name;
    };
    // FileFolder puts the copy beside the source in src/docs; FixedFolder puts it in dest.
    const QList<Case> cases = {
        {DestinationChoice::FixedFolder, false, StampForm::None, "dest", "report.doc Backup.doc"},
        {DestinationChoice::FixedFolder, true, StampForm::DateAndTime, "dest",
         "report.doc Date Dec 7 2026 Time 01 05 09 PM.doc"},
        {DestinationChoice::FixedFolder, true, StampForm::DateOnly, "dest",
         "report.doc Dec 7 2026.doc"},
        {DestinationChoice::FileFolder, false, StampForm::None, "src/docs",
         "report.doc Backup.doc"},
        {DestinationChoice::FileFolder, true, StampForm::DateAndTime, "src/docs",
         "report.doc Date Dec 7 2026 Time 01 05 09 PM.doc"},
        {DestinationChoice::FileFolder, true, StampForm::DateOnly, "src/docs",
         "report.doc Dec 7 2026.doc"},
    };
    const QString report = source("docs/report.doc", "the report");
    // The old time is checked on each copy (217), showing that the source's modification time is
    // carried over.
    setModified(report, kOldTime);
    // The history log accumulates across cases, so after each run it holds one more line.
    int lines = 0;
    for (const Case& c : cases) {
        BackupOptions o = options();
        o.entries = {report};
        o.destination = c.destination;
        o.stamp = c.stamp;
        o.stampForm = c.form;
        RecordingObserver observer;
        const RunSummary summary = SaveAll(o, observer);
        EXPECT_EQ(summary.status, kComplete);
        const QString copy = path(c.folder + "/" + c.name);
        EXPECT_EQ(readFile(copy), "the report") << c.name.toStdString();
        EXPECT_EQ(QFileInfo(copy).lastModified(), kOldTime);
        ASSERT_EQ(observer.results.size(), 1);
        EXPECT_TRUE(observer.results[0].ok);
        EXPECT_EQ(observer.results[0].destination, copy);
        ASSERT_EQ(historyLines().size(), ++lines);
        EXPECT_EQ(historyLines().last(), savedLine("report.doc"));
        // Removes this case's copy so that none is left in place for a later case to find.
        QFile::remove(copy);
    }
}

TEST_F(PerFileRunTest, EntriesThatCannotBeCopiedAreLoggedAsProblems) {
    const QString good = source("a/notes.txt", "notes");
    const QString readme = source("a/README", "no dot");
    const QString fifo = path("src/a/pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    BackupOptions o = options();
    // Five entries: a file, a missing path, a FIFO, an undotted file and a folder. Only the
    // regular files are copied. Each other entry is logged as a problem in list order, and the run
    // goes on past it.
    o.entries = {good, path("src/a/gone.txt"), fifo, readme, path("src/a")};
    RecordingObserver observer;
    const RunSummary summary = SaveAll(o, observer);

    // The three entries not copied are counted in the status and in summary.problems.
    EXPECT_EQ(summary.status, problemStatus(3));
    EXPECT_EQ(summary.problems, 3);
    EXPECT_EQ(summary.verdict, RunVerdict::HadProblems);
    EXPECT_EQ(
        historyLines(),
        QStringList({savedLine("notes.txt"), notBackedUpLine("gone.txt", "source file not found"),
                     notBackedUpLine("pipe.txt", "not a regular file"), savedLine("README"),
                     notBackedUpLine("a", "not a regular file")}));
    EXPECT_EQ(namesIn("dest"), QStringList({"README Backup", "notes.txt Backup.txt"}));
    EXPECT_EQ(readFile(path("dest/README Backup")), "no dot");
    ASSERT_EQ(observer.results.size(), 5);
    // Result indices count from 1: the second entry, the missing file, has index 2.
    EXPECT_EQ(observer.results[1].index, 2);
    EXPECT_FALSE(observer.results[1].ok);
    // Per-entry problems are reported through results; observer.failures stays empty.
    EXPECT_TRUE(observer.failures.isEmpty());
}

// A FIFO whose writer waits for a reader: the run must neither hang on it nor release the
// writer into a pipe nobody reads.
TEST_F(PerFileRunTest, ListedFifoWithAWaitingWriterIsLeftAlone) {
    const QString fifo = path("src/pipe");
    QDir().mkpath(path("src"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess writer;
    // The shell's redirection opens the FIFO for writing, which blocks until some reader opens it.
    writer.start("sh", {"-c", "echo data > \"$0\"; echo written", fifo});
    ASSERT_TRUE(writer.waitForStarted());
    const QDeadlineTimer patience(60000);
    // Polls /proc for up to 60 s until the writer is blocked in openat, so the run starts only
    // once the writer is waiting.
    while (!waitsInOpen(writer.processId()) && !patience.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(waitsInOpen(writer.processId()));

    BackupOptions o = options();
    o.entries = {fifo, source("a.txt", "a")};
    RecordingObserver observer;
    // The FIFO is refused as not a regular file without the run blocking on it, and a.txt after it
    // is still copied.
    EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
    EXPECT_EQ(historyLines(),
              QStringList({notBackedUpLine("pipe", "not a regular file"), savedLine("a.txt")}));
    EXPECT_EQ(namesIn("dest"), QStringList{"a.txt Backup.txt"});

    // The writer still waits with all its data; a reader now gets it and the writer ends well.
    ASSERT_TRUE(waitsInOpen(writer.processId()));
    // O_NONBLOCK makes this open return at once; it releases the writer's open, and poll then
    // waits up to 60 s for the data.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 60000), 1);
    char data[16] = {};
    // Five bytes, "data\n", show the writer's whole output was still waiting in the pipe.
    EXPECT_EQ(::read(reader, data, sizeof data), 5);
    EXPECT_STREQ(data, "data\n");
    ::close(reader);
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0);
    // "written" is echoed only after the write into the FIFO succeeded.
    EXPECT_EQ(writer.readAll().trimmed(), "written");
}

TEST_F(PerFileRunTest, MissingFolderOrChoiceIsAProblemPerEntry) {
    struct Case {
        DestinationChoice destination;
        QString folder;
        bool stamp;
        QString reason;
    };
    // Each case leaves nothing copyable, and each entry is logged with the same reason. In the
    // third case only stamp is set, and the expected reason shows that options() chooses no stamp
    // form.
    const QList<Case> cases = {
        {DestinationChoice::FixedFolder, "missing/", false, "destination folder not found"},
        {DestinationChoice::None, "dest/", false, "no destination chosen"},
        {DestinationChoice::FixedFolder, "dest/", true, "no date stamp form chosen"},
    };
    const QString file = source("x.txt", "x");
    for (const Case& c : cases) {
        // temp/Tallowick.txt is removed before each case, so nothing an earlier case left there
        // carries over.
        QFile::remove(path("temp/Tallowick.txt"));
        BackupOptions o = options();
        // The same file is listed twice, and each listing is reported on its own: two problems and
        // two lines.
        o.entries = {file, file};
        o.destination = c.destination;
        o.destinationFolder = path(c.folder);
        o.stamp = c.stamp;
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, problemStatus(2));
        EXPECT_EQ(historyLines(), QStringList(2, notBackedUpLine("x.txt", c.reason)));
        EXPECT_TRUE(namesIn("dest").isEmpty());
    }
}

TEST_F(PerFileRunTest, EmptyListOrEmptyDestinationWritesNothing) {
    struct Case {
        QStringList entries;
        bool zipMode;
        DestinationChoice destination;
        QString status;
        RunVerdict verdict;
    };
    const QString file = source("x.txt", "x");
    // An empty list ends the run as Ok, with "No files added to backup.", in both modes. A listed
    // file with no folder ends it as a problem, even with FileFolder, where copies would go beside
    // the source. In every case nothing is written: no results, nothing in dest or temp, the
    // source untouched, and no copy or archive in the current directory.
    const QList<Case> cases = {
        {{}, false, DestinationChoice::FixedFolder, "No files added to backup.", RunVerdict::Ok},
        {{}, true, DestinationChoice::FixedFolder, "No files added to backup.", RunVerdict::Ok},
        {{file},
         false,
         DestinationChoice::FixedFolder,
         "No backup folder chosen.",
         RunVerdict::HadProblems},
        {{file},
         true,
         DestinationChoice::FileFolder,
         "No backup folder chosen.",
         RunVerdict::HadProblems},
    };
    for (const Case& c : cases) {
        BackupOptions o = options();
        o.entries = c.entries;
        o.zipMode = c.zipMode;
        o.destination = c.destination;
        // Only cases with entries lose the folder, so in the empty-list cases the empty list alone
        // is what stops the run.
        if (!c.entries.isEmpty())
            o.destinationFolder.clear();
        RecordingObserver observer;
        const RunSummary summary = SaveAll(o, observer);
        EXPECT_EQ(summary.status, c.status);
        EXPECT_EQ(summary.verdict, c.verdict);
        EXPECT_TRUE(observer.results.isEmpty());
        EXPECT_TRUE(namesIn("dest").isEmpty());
        EXPECT_EQ(namesIn("src"), QStringList{"x.txt"});
        EXPECT_TRUE(QDir(path("temp")).isEmpty());
        EXPECT_TRUE(QDir(QDir::currentPath()).entryList({"x.txt *", "Backup*.zip"}).isEmpty());
    }
}

// Replacing the backup, and making a new one each run (which reads the folder for its copies'
// names and finds the leftovers in the same read).
TEST_F(PerFileRunTest, ReplacesTheEarlierBackupAndClearsLeftoversOfEndedRuns) {
    const QString file = source("x.txt", "new");
    writeFile(path("dest/x.txt Backup.txt"), "old");
    QProcess ended;
    // Runs true to its end, so its process id belongs to a process that has ended. That id goes
    // into a leftover's name.
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForFinished());
    const QString endedLeftover =
        path(QStringLiteral("dest/.tallowick-tmp-%1-0123456789abcdef").arg(ended.processId()));
    // Process 1 lives as long as the system, so this leftover names a living run and must be kept.
    const QString livingLeftover = path("dest/.tallowick-tmp-1-0123456789abcdef");
    // The plain name replaces a backup in place. The stamped name makes a new copy each run and
    // reads the folder for names. Both passes must remove only the ended run's leftover.
    for (const bool newNameEachRun : {false, true}) {
        SCOPED_TRACE(newNameEachRun ? "a new name each run" : "the same name");
        // Both leftovers are rewritten on each pass, since the first pass deletes the ended one.
        writeFile(endedLeftover, "partial");
        writeFile(livingLeftover, "someone else's");
        BackupOptions o = options();
        o.entries = {file};
        o.stamp = newNameEachRun;
        o.stampForm = StampForm::DateAndTime;
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, kComplete);
        EXPECT_FALSE(QFile::exists(endedLeftover));
        EXPECT_TRUE(QFile::exists(livingLeftover));
    }
    // The first pass replaced the "old" backup, and the stamped second pass left it alone.
    EXPECT_EQ(readFile(path("dest/x.txt Backup.txt")), "new");
}

TEST_F(PerFileRunTest, SourceChangingDuringTheCopyIsCopiedAgainOrReported) {
    struct Case {
        int changes; // how many copies see the source change under them
        QByteArray backup;
        QString line;
    };
    // One change during the copy makes the run copy again, and the backup holds the grown file.
    // When two copies in a row see a change, the run reports the entry and the earlier backup is
    // left as it was.
    const QList<Case> cases = {
        {1, "old content, grown", savedLine("log.txt")},
        {2, "earlier backup",
         notBackedUpLine("log.txt", "the source file kept changing during the copy")},
    };
    for (const Case& c : cases) {
        QFile::remove(path("temp/Tallowick.txt"));
        const QString file = source("log.txt", "old content");
        writeFile(path("dest/log.txt Backup.txt"), "earlier backup");
        BackupOptions o = options();
        o.entries = {file};
        RecordingObserver observer;
        int changed = 0;
        qint64 last = 0;
        // Each copy of the file reports from its first piece again; change the source once in
        // each of the first c.changes copies.
        observer.onProgress = [&](int, qint64 bytesDone) {
            // A copy is taken as new when progress is first reported, or when it drops back to or
            // below the last value reported, as happens when a copy starts from its first piece
            // again.
            const bool newCopy = bytesDone > 0 && (last == 0 || bytesDone <= last);
            last = bytesDone;
            if (newCopy && changed < c.changes) {
                ++changed;
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::Append));
                // The first change gives "old content, grown"; a second appends "!".
                f.write(changed == 1 ? ", grown" : "!");
            }
        };
        SaveAll(o, observer);
        EXPECT_EQ(readFile(path("dest/log.txt Backup.txt")), c.backup);
        EXPECT_EQ(historyLines(), QStringList{c.line});
        // Retried copies leave no extra or temporary file in dest.
        EXPECT_EQ(namesIn("dest"), QStringList{"log.txt Backup.txt"});
    }
}

// In each mode an unchanged source is left alone, and every kind of change is copied.
TEST_F(PerFileRunTest, OnlyChangedSourcesAreCopied) {
    struct Mode {
        bool stamp;
        StampForm form;
        bool newNameEachRun;
        bool restarts = false; // each run in a new process, remembering nothing
    };
    // A stamped DateAndTime name changes from run to run, since each run is a minute later. A
    // DateOnly name stays the same within the day, so only the first DateAndTime mode and the
    // restart mode make a new file per run. The restart mode must detect every change from the
    // folder alone.
    const QList<Mode> modes = {
        {false, StampForm::DateAndTime, false},     {false, StampForm::DateOnly, false},
        {true, StampForm::DateAndTime, true},       {true, StampForm::DateOnly, false},
        {true, StampForm::DateAndTime, true, true},
    };
    struct Change {
        const char* what;
        std::function<void(const QString& source, const QString& backup)> make;
    };
    // A fixed time with a nonzero nanosecond part, so changes of a single nanosecond can be made
    // and seen.
    const struct timespec kept = {1583298367, 123456789};
    // Each change must be seen by a different check. Size alone, or the modification time to the
    // nanosecond, catch the first two. An edit to the backup, with its time reset, is caught by
    // checking the backup itself. Only the change time differs when the old modification time is
    // put back. A symbolic or hard link means the backup is not a separate regular file.
    const QList<Change> changes = {
        {"another size, the same modification time",
         [&](const QString& source, const QString&) {
             writeFile(source, "grown content");
             setModifiedExactly(source, kept);
         }},
        {"the same size, the modification time a nanosecond later",
         [&](const QString& source, const QString&) {
             writeFile(source, "GROWN CONTENT");
             setModifiedExactly(source, {kept.tv_sec, kept.tv_nsec + 1});
         }},
        {"the backup edited",
         [&](const QString&, const QString& backup) {
             writeFile(backup, "edited by hand");
             setModified(backup, kOldTime);
         }},
        {"the same size, the modification time put back",
         [&](const QString& source, const QString&) {
             const struct timespec before = statOf(source).st_mtim;
             writeFile(source, "Grown Content");
             setModifiedExactly(source, before);
         }},
        {"the backup replaced by a symbolic link to the source",
         [&](const QString& source, const QString& backup) {
             ASSERT_TRUE(QFile::remove(backup));
             ASSERT_TRUE(QFile::link(source, backup));
         }},
        // Last: putting a copy in its place changes the source's link count, and so its
        // change time, after the copy was made.
        {"the backup replaced by a hard link to the source",
         [&](const QString& source, const QString& backup) {
             ASSERT_TRUE(QFile::remove(backup));
             ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                              QFile::encodeName(backup).constData()),
                       0);
         }},
    };
    for (const Mode& mode : modes) {
        // The label names the mode in failure messages, with the stamp form as its enum number.
        const std::string label = (mode.stamp ? "stamped " : "plain ") +
                                  std::to_string(static_cast<int>(mode.form)) +
                                  (mode.restarts ? " after restarts" : "");
        // Each mode starts from an empty dest and a fresh source at the fixed time.
        QDir(path("dest")).removeRecursively();
        QFile::remove(path("temp/Tallowick.txt"));
        const QString file = source("data.txt", "first");
        setModifiedExactly(file, kept);
        letSettle({file});
        RunMemory memory;
        BackupOptions o = options();
        o.entries = {file};
        o.stamp = mode.stamp;
        o.stampForm = mode.form;
        // With no memory each run learns everything from the folder, as a new process would.
        o.memory = mode.restarts ? nullptr : &memory;
        int minutes = 0;
        // Each run increments minutes before SaveAll, so the first run is at kNow plus one minute.
        // o.clock() after the run gives the same time for the expected status.
        o.clock = [&] { return kNow.addSecs(60 * minutes); };
        const auto run = [&] {
            ++minutes; // each run a minute later on the same day
            RecordingObserver observer;
            EXPECT_EQ(SaveAll(o, observer).status,
                      "Auto Backup Complete at " + GeneralDateTime(o.clock(), kEnglish))
                << label;
            EXPECT_EQ(observer.results.size(), 1);
            return observer.results.value(0);
        };

        // The first run makes the first backup: one file in dest and one history line.
        QString backup = run().destination;
        int files = 1;
        int lines = 1;
        for (const Change& change : changes) {
            // Unchanged: no copy, no line, the backup not written to.
            const struct stat before = statOf(backup);
            const EntryResult same = run();
            EXPECT_TRUE(same.ok && same.upToDate) << label;
            EXPECT_EQ(same.destination, backup) << label;
            EXPECT_EQ(namesIn("dest").size(), files) << label;
            const struct stat after = statOf(backup);
            EXPECT_EQ(after.st_ino, before.st_ino) << label;
            EXPECT_EQ(nanoseconds(after.st_mtim), nanoseconds(before.st_mtim)) << label;
            EXPECT_EQ(nanoseconds(after.st_ctim), nanoseconds(before.st_ctim)) << label;
            EXPECT_EQ(historyLines().size(), lines) << label;

            // Each change is applied after an up-to-date run, so exactly one change lies between
            // the backup and the next run.
            change.make(file, backup);
            letSettle({file});
            const EntryResult copied = run();
            EXPECT_TRUE(copied.ok && !copied.upToDate) << label << ": " << change.what;
            EXPECT_EQ(readFile(copied.destination), readFile(file)) << label << ": " << change.what;
            struct stat own {};
            ASSERT_EQ(::lstat(QFile::encodeName(copied.destination).constData(), &own), 0);
            // lstat does not follow links, so a symbolic link left as the backup would fail here.
            // The inode check rules out a hard link to the source.
            EXPECT_TRUE(S_ISREG(own.st_mode)) << label << ": " << change.what;
            EXPECT_NE(own.st_ino, statOf(file).st_ino) << label << ": " << change.what;
            // The new copy carries the source's modification time to the nanosecond.
            EXPECT_EQ(nanoseconds(statOf(copied.destination).st_mtim),
                      nanoseconds(statOf(file).st_mtim))
                << label;
            // A file is added only in modes whose name changes each run; otherwise the copy
            // replaces the backup under its name.
            files += mode.newNameEachRun ? 1 : 0;
            EXPECT_EQ(namesIn("dest").size(), files) << label << ": " << change.what;
            EXPECT_EQ(historyLines().size(), ++lines) << label << ": " << change.what;
            EXPECT_EQ(historyLines().last(),
                      "data.txt was backup saved at " + GeneralDateTime(o.clock(), kEnglish));
            // The next round compares against this newest copy.
            backup = copied.destination;
        }
    }
}

// After a restart, with nothing remembered, the newest date-and-time copy by its name decides
// whether "Create new file on backup" copies a source again: in English or the running locale's
// stamps; older copies, other forms and names that only look alike do not count.
TEST_F(PerFileRunTest, AfterARestartTheNewestStampedCopyDecides) {
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char* what;
        QLocale locale;
        QString holding; // the name of the copy that holds the source as it is
        QString other;   // a copy that holds something else
        bool upToDate;
    };
    // The restarted run counts as up to date only when the newest DateAndTime copy holds the
    // source as it is. Newest is decided by the time in the name, then by the number, and the
    // stamp may be in English or in the set locale's month names. Plain copies, DateOnly copies
    // and names with extra text are not counted.
    const QList<Case> cases = {
        {"the newest holds it", kEnglish, "data.txt Date Dec 7 2026 Time 01 30 00 PM.txt",
         "data.txt Date Dec 7 2026 Time 01 00 00 PM.txt", true},
        {"the newest by its number", kEnglish, "data.txt Date Dec 7 2026 Time 01 00 00 PM (2).txt",
         "data.txt Date Dec 7 2026 Time 01 00 00 PM.txt", true},
        {"a German stamp", german, "data.txt Date Dez. 7 2026 Time 01 30 00 PM.txt",
         "data.txt Date Dec 7 2026 Time 01 00 00 PM.txt", true},
        {"an older copy holds it", kEnglish, "data.txt Date Dec 7 2026 Time 01 00 00 PM.txt",
         "data.txt Date Dec 7 2026 Time 01 30 00 PM.txt", false},
        {"only the plain copy holds it", kEnglish, "data.txt Backup.txt",
         "data.txt Date Dec 7 2026 Time 01 00 00 PM.txt", false},
        {"only a copy of the day holds it", kEnglish, "data.txt Dec 7 2026.txt", "", false},
        {"only a look-alike holds it", kEnglish, "data.txt Date Dec 7 2026 Time 01 30 00 PM x.txt",
         "", false},
    };
    const struct timespec kept = {1583298367, 123456789};
    for (const Case& c : cases) {
        QDir(path("dest")).removeRecursively();
        BackupOptions o = options();
        const QString file = source("data.txt", "the content");
        setModifiedExactly(file, kept);
        letSettle({file});
        // The holding copy gets the source's content and exact modification time, so it matches
        // the source.
        writeFile(path("dest/" + c.holding), "the content");
        setModifiedExactly(path("dest/" + c.holding), kept);
        // The other copy has different content and the time at which it was written, so it cannot
        // match.
        if (!c.other.isEmpty())
            writeFile(path("dest/" + c.other), "other content");
        o.entries = {file};
        o.stamp = true;
        o.stampForm = StampForm::DateAndTime;
        o.locale = c.locale;
        RecordingObserver observer;
        SaveAll(o, observer);
        ASSERT_EQ(observer.results.size(), 1);
        const EntryResult& result = observer.results.at(0);
        EXPECT_TRUE(result.ok) << c.what;
        EXPECT_EQ(result.upToDate, c.upToDate) << c.what;
        if (c.upToDate) {
            EXPECT_EQ(result.destination, path("dest/" + c.holding)) << c.what;
        }
        // The holding copy and any other copy stay, plus one new copy when the run was not up to
        // date.
        EXPECT_EQ(namesIn("dest").size(), (c.other.isEmpty() ? 1 : 2) + (c.upToDate ? 0 : 1))
            << c.what;
    }
}

// Two sources of one name share a backup name: the later one's copy replaces the earlier's in
// every run, so neither can count as up to date by what the backup held before the run.
TEST_F(PerFileRunTest, SourcesSharingABackupNameAreCopiedInEveryRun) {
    BackupOptions o = options();
    // Both files map to "notes.txt Backup.txt"; the entry from b is later, so its content is what
    // the backup holds after each run.
    o.entries = {source("a/notes.txt", "notes"), source("b/notes.txt", "more notes")};
    for (int run = 1; run <= 2; ++run) {
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, kComplete);
        ASSERT_EQ(observer.results.size(), 2);
        EXPECT_FALSE(observer.results[0].upToDate || observer.results[1].upToDate);
        EXPECT_EQ(readFile(path("dest/notes.txt Backup.txt")), "more notes");
    }
    // Two runs of two copies each give four saved lines.
    EXPECT_EQ(historyLines(), QStringList(4, savedLine("notes.txt")));
}

// Enough copies that the files they replace are let go of on several threads: each backup name
// ends up with the copy of the last entry that has it, in the first run and over the backups in
// the next, and nothing else is left in the folder.
TEST_F(PerFileRunTest, ManyCopiesGetTheirNamesInListOrder) {
    constexpr int kNames = 100;
    constexpr int kFolders = 3;
    BackupOptions o = options();
    // Entry i lands in folder i % 3 as f(i / 3).txt, giving 100 names shared by three entries
    // each. Entries 3, 4 and 5 are all f1.txt, and entry 5, in folder 2, is the last; so folder
    // 2's copy wins every name.
    for (int i = 0; i < kNames * kFolders; ++i)
        o.entries.append(
            path(QStringLiteral("src/%1/f%2.txt").arg(i % kFolders).arg(i / kFolders)));
    for (const QByteArray run : {"first", "second run"}) {
        for (const QString& file : std::as_const(o.entries))
            writeFile(file, run + " " + file.toUtf8());
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, kComplete) << run.constData();
        EXPECT_EQ(namesIn("dest").size(), kNames) << run.constData();
        for (int name = 0; name < kNames; ++name) {
            const QString last = path(QStringLiteral("src/%1/f%2.txt").arg(kFolders - 1).arg(name));
            EXPECT_EQ(readFile(path(QStringLiteral("dest/f%1.txt Backup.txt").arg(name))),
                      run + " " + last.toUtf8());
        }
    }
}

// Runs in the same second, or after the clock went back, make stamped names that are taken:
// the new copy gets a number and every earlier copy stays.
TEST_F(PerFileRunTest, TakenStampedNameGetsANumberAndReplacesNothing) {
    const QString file = source("x.txt", "first");
    BackupOptions o = options();
    o.entries = {file};
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    const QString stamped = "x.txt Date Dec 7 2026 Time 01 05 09 PM";
    const QStringList contents = {"first", "second version", "third"};
    // All three runs fall in the same second, as the single name built from kNow shows. So the
    // second and third copies get " (2)" and " (3)" rather than replacing the first.
    for (const QString& content : contents) {
        writeFile(file, content.toUtf8());
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    }
    // namesIn lists names in sorted order, and " (2)" sorts before ".txt" because a space comes
    // before a dot.
    EXPECT_EQ(namesIn("dest"),
              QStringList({stamped + " (2).txt", stamped + " (3).txt", stamped + ".txt"}));
    EXPECT_EQ(readFile(path("dest/" + stamped + ".txt")), "first");
    EXPECT_EQ(readFile(path("dest/" + stamped + " (2).txt")), "second version");
    EXPECT_EQ(readFile(path("dest/" + stamped + " (3).txt")), "third");
    EXPECT_EQ(historyLines(), QStringList(3, savedLine("x.txt")));

    // The date-only stamp still replaces the same day's copy.
    o.stampForm = StampForm::DateOnly;
    writeFile(path("dest/x.txt Dec 7 2026.txt"), "earlier today");
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    EXPECT_EQ(readFile(path("dest/x.txt Dec 7 2026.txt")), "third");
    EXPECT_EQ(namesIn("dest").size(), 4);
}

TEST_F(PerFileRunTest, StoppedRunLeavesNoPartialFile) {
    // 20 MiB gives the big copy enough pieces for the stop to take effect partway through it.
    const QString big = source("big.bin", patterned(20 * 1024 * 1024, 1));
    const QString small = source("small.txt", "small");
    writeFile(path("dest/big.bin Backup.bin"), "earlier");
    BackupOptions o = options();
    o.entries = {small, big, small};
    RecordingObserver observer;
    // Stops once progress is reported for entry 2, the big file. The third entry, small again, is
    // never started, so only two lines are logged.
    observer.onProgress = [&](int entry, qint64) { observer.stop = entry == 2; };
    const RunSummary summary = SaveAll(o, observer);
    EXPECT_EQ(summary.verdict, RunVerdict::Stopped);
    EXPECT_EQ(summary.status, "Auto Backup stopped at " + kNowText);
    EXPECT_EQ(readFile(path("dest/big.bin Backup.bin")), "earlier");
    EXPECT_EQ(namesIn("dest"), QStringList({"big.bin Backup.bin", "small.txt Backup.txt"}));
    EXPECT_EQ(historyLines(), QStringList({savedLine("small.txt"),
                                           notBackedUpLine("big.bin", "the backup was stopped")}));
}

// A process that copies a large file and is killed in the middle of it.
TEST_F(PerFileRunTest, KilledCopyLeavesThePreviousBackupIntact) {
    const QByteArray earlier = patterned(300 * 1024, 3);
    const QString big = source("big.bin", patterned(24 * 1024 * 1024, 5));
    writeFile(path("dest/big.bin Backup.bin"), earlier);
    BackupOptions o = options();
    QProcess child;
    child.start(QDir(QCoreApplication::applicationDirPath()).filePath("backup_run_child"),
                {big, o.destinationFolder, o.historyLogPath});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.readLine().trimmed(), "copying");
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    EXPECT_EQ(readFile(path("dest/big.bin Backup.bin")), earlier);
    for (const QString& name : namesIn("dest")) // a partial copy has no name, or a temporary one
        EXPECT_TRUE(name == "big.bin Backup.bin" || IsTemporaryName(name)) << name.toStdString();
    // The killed run logged nothing for the unfinished copy.
    EXPECT_TRUE(historyLines().isEmpty());

    o.entries = {big};
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    // The next run replaces the backup, and its folder read clears the killed process's temporary
    // file.
    EXPECT_EQ(namesIn("dest"), QStringList{"big.bin Backup.bin"});
    EXPECT_EQ(readFile(path("dest/big.bin Backup.bin")), readFile(big));
}

TEST_F(FullDestinationTest, KeepsThePreviousBackupAndLogsTheFailure) {
    const QByteArray earlier = patterned(200 * 1024, 7);
    writeFile(m_mount + "/big.bin Backup.bin", earlier);
    const QString big = source("big.bin", patterned(2 * 1024 * 1024, 9));
    BackupOptions o = options();
    o.entries = {big};
    o.destinationFolder = m_mount + "/";
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
    EXPECT_EQ(readFile(m_mount + "/big.bin Backup.bin"), earlier);
    // QDir::Hidden also lists dot-named files, so no temporary file is left behind on the full
    // device.
    EXPECT_EQ(QDir(m_mount).entryList(QDir::Files | QDir::Hidden),
              QStringList{"big.bin Backup.bin"});
    // The reason logged is the system's error text for the failed write.
    EXPECT_EQ(historyLines(), QStringList{notBackedUpLine("big.bin", "No space left on device")});
}

// A file system that clones: XFS, on a loop device, when this user may make and mount one.
class CloningFileSystemTest : public BackupTest {
protected:
    void SetUp() override {
        m_mount = path("xfs");
        // A 320 MiB image file formatted as XFS, quietly, and mounted at m_mount.
        m_xfs.emplace(
            ScopedMount::image(m_mount, path("xfs.img"), 320 * 1024 * 1024, {"mkfs.xfs", "-q"}));
        if (!m_xfs->mounted())
            GTEST_SKIP() << "an XFS file system cannot be made and mounted here (needs root, "
                            "mkfs.xfs and loop devices); the cloning case is not run";
    }
    void TearDown() override { m_xfs.reset(); }

    // Whether every extent of file is shared with another file.
    static bool sharesAllBlocks(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        constexpr quint32 kExtents = 32;
        // alignas lets the byte buffer be used as a struct fiemap followed by its extent array.
        alignas(struct fiemap) char
            buffer[sizeof(struct fiemap) + kExtents * sizeof(struct fiemap_extent)] = {};
        auto* map = reinterpret_cast<struct fiemap*>(buffer);
        map->fm_length = FIEMAP_MAX_OFFSET;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = kExtents;
        if (::ioctl(f.handle(), FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
            return false;
        for (quint32 i = 0; i < map->fm_mapped_extents; ++i)
            if (!(map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED))
                return false;
        return true;
    }

    QString m_mount;
    std::optional<ScopedMount> m_xfs;
};

TEST_F(CloningFileSystemTest, TheBackupSharesTheSourcesBlocks) {
    // Source and destination are both on the XFS mount, since blocks can be shared only within one
    // file system.
    const QString file = m_mount + "/data.bin";
    writeFile(file, patterned(4 * 1024 * 1024, 2));
    QDir().mkpath(m_mount + "/dest");
    BackupOptions o = options();
    o.entries = {file};
    o.destinationFolder = m_mount + "/dest/";
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    const QString backup = m_mount + "/dest/data.bin Backup.bin";
    EXPECT_EQ(readFile(backup), readFile(file));
    EXPECT_TRUE(sharesAllBlocks(backup));
    // The clone left the source's times alone, so the next run finds it up to date.
    RecordingObserver again;
    EXPECT_EQ(SaveAll(o, again).status, kComplete);
    ASSERT_EQ(again.results.size(), 1);
    EXPECT_TRUE(again.results[0].upToDate);
}

// Where times are kept in whole seconds, a source rewritten with the same size within the
// second of its copy keeps every time it had: the next run copies it all the same.
TEST_F(OneSecondFileSystemTest, ARewriteWithinTheSecondOfTheCopyIsCopied) {
    const QString file = m_mount + "/data.txt";
    for (const bool newNameEachRun : {false, true}) {
        SCOPED_TRACE(newNameEachRun ? "a new name each run" : "one name");
        QDir(m_mount + "/dest").removeRecursively();
        QDir().mkpath(m_mount + "/dest");
        RunMemory memory;
        BackupOptions o = options();
        o.entries = {file};
        o.destinationFolder = m_mount + "/dest/";
        o.stamp = newNameEachRun;
        o.stampForm = StampForm::DateAndTime;
        o.memory = &memory;
        startOfASecond();
        writeFile(file, "first");
        RecordingObserver first;
        EXPECT_EQ(SaveAll(o, first).status, kComplete);
        // "other" has the same five bytes as "first", so only content written within the same
        // second differs.
        writeFile(file, "other");
        RecordingObserver second;
        EXPECT_EQ(SaveAll(o, second).status, kComplete);
        ASSERT_EQ(second.results.size(), 1);
        EXPECT_FALSE(second.results[0].upToDate);
        EXPECT_EQ(readFile(second.results[0].destination), "other");
    }
}

TEST_F(OneSecondFileSystemTest, TheResolutionOfTimesIsLearnedFromTheFileSystem) {
    // tmpfs keeps nanosecond times and the fixture's mount keeps whole seconds. resolutionOf
    // reports nanoseconds: 1 and 1000000000.
    const ScopedMount fine = ScopedMount::tmpfs(path("tmpfs"), "1m");
    ASSERT_TRUE(fine.mounted());
    const QList<QPair<QString, qint64>> cases = {
        {m_mount + "/a.txt", 1000000000},
        {path("tmpfs/a.txt"), 1},
    };
    for (const auto& [file, resolution] : cases) {
        writeFile(file, "a");
        EXPECT_EQ(SettleRule().resolutionOf(file, StateOf(file)), resolution) << file.toStdString();
    }
}
