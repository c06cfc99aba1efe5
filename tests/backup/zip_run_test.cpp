#include "backup/run_memory.h"
#include "backup/temporary_files.h"
#include "backup/work_folder.h"
#include "backup_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {
QByteArray sevenZip(const QStringList& arguments) {
    QProcess process;
    process.start("7za", arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The names stored in an archive, as `7za l` tells them.
QStringList archiveNames(const QString& archive) {
    const QString listing = QString::fromUtf8(sevenZip({"l", "-slt", archive}));
    QStringList names;
    const QRegularExpression pathLine(QStringLiteral("^Path = (.*)$"),
                                      QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : pathLine.globalMatch(listing))
        names.append(m.captured(1));
    names.removeFirst(); // the archive itself
    names.sort();
    return names;
}

QByteArray archivedContent(const QString& archive, const QString& name) {
    return sevenZip({"e", "-so", archive, name});
}

void makeArchive(const QString& archive, const QString& file) {
    sevenZip({"a", archive, file});
}

// Where the local header of the member name begins in zip (its name follows 30 bytes in).
qsizetype localHeaderOf(const QByteArray& zip, const QByteArray& name) {
    return zip.indexOf(name) - 30;
}

// Where that member's data begins.
qsizetype dataOf(const QByteArray& zip, const QByteArray& name) {
    const qsizetype header = localHeaderOf(zip, name);
    const auto field = [&](int at) {
        return static_cast<quint8>(zip[header + at]) | static_cast<quint8>(zip[header + at + 1])
                                                           << 8;
    };
    return header + 30 + field(26) + field(28);
}

// Sets PATH for the life of the object.
class ScopedPath {
public:
    explicit ScopedPath(const QString& path)
        : m_saved(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(path));
    }
    ~ScopedPath() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};
} // namespace

class ZipRunTest : public BackupTest {
protected:
    BackupOptions zipOptions() {
        BackupOptions o = options();
        o.zipMode = true;
        return o;
    }
    QString workFile(const QString& name) { return path("temp/temp_rodevazidu/" + name); }

    // Puts a shell script in the program folder, where it is found before the real archiver.
    void installArchiver(const QString& script) {
        const QString file = path("program/7za");
        writeFile(file, "#!/bin/sh\n" + script.toUtf8());
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// A source whose path the archiver reads as it stands is handed over as it is; any other goes
// through a link (or copy) in the work folder under a member name of its own.
TEST_F(ZipRunTest, NamesakesGetNamesOfTheirOwnInTheListAndTheArchive) {
    struct Row {
        const char* entry;
        const char* member;
        bool inPlace;
    };
    const Row rows[] = {
        {"A/a.txt", "a.txt", true},
        {"B/a.txt", "a_1.txt", false},
        {"C/a.txt", "a_1_2.txt", false},
        {"D/README", "README", true},
        {"E/README", "README_1", false},
        {"F/Notes.txt", "Notes.txt", true},
        {"G/notes.txt", "notes_1.txt", false},
        {"H/any*.txt", "any_.txt", false},
        {"I/trail.txt ", "trail.txt_", false},
        {"J/dotted.", "dotted_", false},
        {"K/ lead.txt", "_lead.txt", false},
        {"L*/plain.txt", "plain.txt", false},   // the archiver would read a wildcard
        {"M./folder.txt", "folder.txt", false}, // a dot at a folder's end
        {"N/link.txt", "link.txt", false},      // a link is packed as the file it leads to
    };
    BackupOptions o = zipOptions();
    QByteArray list;
    QStringList names;
    for (const Row& row : rows) {
        const QString entry = QString::fromUtf8(row.entry);
        QString file;
        if (entry == u"N/link.txt") {
            file = path("src/" + entry);
            QDir().mkpath(path("src/N"));
            ASSERT_TRUE(QFile::link(source("target.txt", "led to"), file));
        } else {
            file = source(entry, row.member);
        }
        o.entries.append(file);
        list += QFile::encodeName(row.inPlace ? file : workFile(row.member)) + "\r\n";
        names.append(QString::fromUtf8(row.member));
    }
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);

    EXPECT_EQ(readFile(path("temp/list.txt")), list);
    QStringList sorted = names;
    sorted.sort();
    const QString archive = path("dest/Backup.zip");
    EXPECT_EQ(archiveNames(archive), sorted);
    for (const Row& row : rows) {
        const QByteArray expected = qstrcmp(row.member, "link.txt") == 0 ? "led to" : row.member;
        EXPECT_EQ(archivedContent(archive, row.member), expected) << row.entry;
    }
    EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"});
    EXPECT_EQ(historyLines(), QStringList{savedLine("Backup.zip")});
    ASSERT_EQ(observer.results.size(), std::size(rows));
    EXPECT_TRUE(observer.results[2].ok);
    EXPECT_EQ(observer.results[2].destination, workFile("a_1_2.txt"));
}

// A file that cannot be gathered keeps its member of the earlier archive; a file taken off the
// list leaves. A stamped run starts from the last archive this process made.
TEST_F(ZipRunTest, EveryListedFileKeepsItsNewestGoodCopy) {
    struct Case {
        bool stamp;
        QString first;  // the first run's archive
        QString second; // the second run's
    };
    const QList<Case> cases = {
        {false, "Backup.zip", "Backup.zip"},
        {true, "Backup Date Dec 7 2026 Time 01 05 09 PM.zip",
         "Backup Date Dec 7 2026 Time 01 06 09 PM.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second.toStdString());
        for (const QString& name : namesIn("dest"))
            QFile::remove(path("dest/" + name));
        RunMemory memory;
        BackupOptions o = zipOptions();
        o.memory = &memory;
        o.stamp = c.stamp;
        o.stampForm = StampForm::DateAndTime;
        o.entries = {source("a.txt", "a, first"), source("report.doc", "the report"),
                     source("old.txt", "taken off the list")};
        RecordingObserver observer;
        ASSERT_EQ(SaveAll(o, observer).status, kComplete);
        const QByteArray first = readFile(path("dest/" + c.first));

        QFile::remove(path("temp/Tallowick.txt"));
        ASSERT_TRUE(QFile::remove(o.entries[1]));
        writeFile(o.entries[0], "a, second");
        o.entries.removeLast();
        o.clock = [] { return kNow.addSecs(60); };
        EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1).replace("1:05:09", "1:06:09"));
        const QString archive = path("dest/" + c.second);
        EXPECT_EQ(archiveNames(archive), QStringList({"a.txt", "report.doc"}));
        EXPECT_EQ(archivedContent(archive, "a.txt"), "a, second");
        EXPECT_EQ(archivedContent(archive, "report.doc"), "the report");
        const QString later = "12/7/26 1:06:09 PM";
        EXPECT_EQ(historyLines(), QStringList({"report.doc was not backed up at " + later +
                                                   ": source file not found",
                                               c.second + " was backup saved at " + later}));
        if (c.stamp) {
            EXPECT_EQ(readFile(path("dest/" + c.first)), first);
        }
        EXPECT_EQ(namesIn("dest").size(), c.stamp ? 2 : 1);
    }
}

// Gathered files stay in the work folder between runs; a later run must still pack the files
// as they are then, whether edited in place or replaced by a new file.
TEST_F(ZipRunTest, ALaterRunPacksTheFilesAsTheyAreThen) {
    BackupOptions o = zipOptions();
    o.entries = {source("edited.txt", "one"), source("replaced.txt", "two")};
    RecordingObserver observer;
    ASSERT_EQ(SaveAll(o, observer).status, kComplete);
    writeFile(o.entries[0], "one, edited");
    writeFile(path("src/new.txt"), "two, replaced");
    ASSERT_TRUE(QFile::remove(o.entries[1]));
    ASSERT_TRUE(QFile::rename(path("src/new.txt"), o.entries[1]));
    ASSERT_EQ(SaveAll(o, observer).status, kComplete);
    EXPECT_EQ(archivedContent(path("dest/Backup.zip"), "edited.txt"), "one, edited");
    EXPECT_EQ(archivedContent(path("dest/Backup.zip"), "replaced.txt"), "two, replaced");
}

// The listing of a large archive reaches the run in many pieces, its lines cut anywhere
// between them; the check must still find every member.
TEST_F(ZipRunTest, ALargeArchiveHoldsEveryMember) {
    BackupOptions o = zipOptions();
    QStringList names;
    for (int i = 0; i < 1500; ++i) {
        names.append(QStringLiteral("member %1 %2.txt").arg(i).arg(QString(i % 37, u'x')));
        o.entries.append(source(names.last(), QByteArray::number(i)));
    }
    RecordingObserver observer;
    ASSERT_EQ(SaveAll(o, observer).status, kComplete);
    names.sort();
    EXPECT_EQ(archiveNames(path("dest/Backup.zip")), names);
}

TEST_F(ZipRunTest, ArchiverIsFoundBesideTheProgramOrTheOldArchiveStays) {
    struct Case {
        bool besideProgram;
        QString status;
        QStringList lines;
    };
    const QList<Case> cases = {
        {true, kComplete, {savedLine("Backup.zip")}},
        {false,
         problemStatus(1),
         {"Backup.zip was not created at " + kNowText + ": the archiver 7za was not found"}},
    };
    const QString earlier = source("earlier.txt", "earlier");
    const ScopedPath noArchiverOnPath(path("program"));
    for (const Case& c : cases) {
        QFile::remove(path("temp/Tallowick.txt"));
        QFile::remove(path("program/7za"));
        QFile::remove(path("dest/Backup.zip"));
        {
            const ScopedPath withArchiver("/usr/bin:/bin");
            makeArchive(path("dest/Backup.zip"), earlier);
        }
        const QByteArray before = readFile(path("dest/Backup.zip"));
        BackupOptions o = zipOptions();
        if (c.besideProgram) {
            ASSERT_TRUE(QFile::link("/usr/bin/7za", path("program/7za")));
        }
        o.entries = {source("a.txt", "a")};
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, c.status);
        EXPECT_EQ(historyLines(), c.lines);
        EXPECT_EQ(readFile(path("dest/Backup.zip")) == before, !c.besideProgram);
        EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"});
    }
}

// Stops as soon as the archiver has begun to write.
class StopOnceArchiving : public RecordingObserver {
public:
    explicit StopOnceArchiving(QString folder)
        : m_folder(std::move(folder)) {}
    bool stopRequested() const override {
        return !QDir(m_folder)
                    .entryList({".tallowick-tmp-*"}, QDir::Files | QDir::Hidden)
                    .isEmpty();
    }

private:
    QString m_folder;
};

TEST_F(ZipRunTest, StoppingEndsTheArchiverAndKeepsTheOldArchive) {
    BackupOptions o = zipOptions();
    makeArchive(path("dest/Backup.zip"), source("earlier.txt", "earlier"));
    const QByteArray before = readFile(path("dest/Backup.zip"));
    o.entries = {source("big.txt", patterned(16 * 1024 * 1024, 4).toBase64())};
    StopOnceArchiving observer(path("dest"));
    const RunSummary summary = SaveAll(o, observer);
    EXPECT_EQ(summary.verdict, RunVerdict::Stopped);
    EXPECT_EQ(readFile(path("dest/Backup.zip")), before);
    EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"});
    EXPECT_TRUE(historyLines().isEmpty());
}

TEST_F(ZipRunTest, AnotherRunHoldingTheWorkFolderLeavesItsFilesAlone) {
    BackupOptions o = zipOptions();
    o.workFolderWaitMsecs = 0;
    o.entries = {source("a.txt", "a")};
    writeFile(path("temp/list.txt"), "the other run's list");
    makeArchive(path("dest/Backup.zip"), source("earlier.txt", "earlier"));
    const QByteArray before = readFile(path("dest/Backup.zip"));
    QLockFile otherRun(WorkFolderLockPath(o.temporaryFolder));
    ASSERT_TRUE(otherRun.tryLock());

    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
    EXPECT_EQ(historyLines(), QStringList{"Backup.zip was not created at " + kNowText +
                                          ": another running copy of Tallowick is using the "
                                          "work folder"});
    EXPECT_EQ(readFile(path("temp/list.txt")), "the other run's list");
    EXPECT_EQ(readFile(path("dest/Backup.zip")), before);
    ASSERT_EQ(observer.results.size(), 0);

    otherRun.unlock();
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
}

TEST_F(ZipRunTest, AFileThatCannotBeGatheredIsReportedAndTheRestIsPacked) {
    BackupOptions o = zipOptions();
    o.entries = {source("a.txt", "a"), path("src/gone.txt")};
    writeFile(workFile("gone.txt"), "stale copy of an earlier run");
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
    EXPECT_TRUE(observer.failures.isEmpty());
    EXPECT_EQ(historyLines(), QStringList({notBackedUpLine("gone.txt", "source file not found"),
                                           savedLine("Backup.zip")}));
    EXPECT_EQ(archiveNames(path("dest/Backup.zip")), QStringList{"a.txt"});
    EXPECT_FALSE(QFile::exists(workFile("gone.txt")));
}

// Whether the earlier archive is sound or one the archiver cannot update (then the run tries
// once more without it), a full disk keeps it as it is and says so in the system's words.
TEST_F(FullDestinationTest, FailedArchiverKeepsTheOldArchive) {
    writeFile(path("src/earlier.txt"), "earlier");
    sevenZip({"a", path("earlier.zip"), path("src/earlier.txt")});
    QByteArray damaged = readFile(path("earlier.zip"));
    damaged.replace(localHeaderOf(damaged, "earlier.txt"), 4, "XXXX");
    for (const QByteArray& before : {readFile(path("earlier.zip")), damaged}) {
        writeFile(m_mount + "/Backup.zip", before);
        QFile::remove(path("temp/Tallowick.txt"));
        BackupOptions o = options();
        o.zipMode = true;
        o.destinationFolder = m_mount + "/";
        o.entries = {source("big.bin", patterned(3 * 1024 * 1024, 1))};
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
        EXPECT_EQ(readFile(m_mount + "/Backup.zip"), before);
        EXPECT_EQ(QDir(m_mount).entryList(QDir::Files | QDir::Hidden), QStringList{"Backup.zip"});
        const QStringList lines = historyLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("Backup.zip was not created at " + kNowText + ": "))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains("No space left on device")) << lines[0].toStdString();
        ASSERT_EQ(observer.results.size(), 1);
        EXPECT_FALSE(observer.results[0].ok);
    }
}

// A file written to while it is packed may give a member that mixes versions: it is packed
// again from a steady copy, and when it changes during that copy too, it is a problem and keeps
// its earlier member.
TEST_F(ZipRunTest, AFileThatChangesWhileItIsPackedIsPackedAgainOrKeepsItsEarlierMember) {
    struct Case {
        bool keepsChanging;
        bool earlierMember;
        QStringList names;
        QByteArray member; // big.bin's
    };
    const QList<Case> cases = {
        {false, true, {"big.bin", "other.txt"}, "version 1, and more"},
        {true, true, {"big.bin", "other.txt"}, "earlier"},
        {true, false, {"other.txt"}, {}},
    };
    const QString hook = path("hook.sh");
    installArchiver(QStringLiteral("/usr/bin/7za \"$@\"; rc=$?\n"
                                   "if [ \"$1\" = a ] && [ -e '%1' ]; then . '%1'; fi\n"
                                   "exit $rc\n")
                        .arg(hook));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(' ').toStdString());
        QFile::remove(path("dest/Backup.zip"));
        QFile::remove(path("temp/Tallowick.txt"));
        if (c.earlierMember)
            makeArchive(path("dest/Backup.zip"), source("old/big.bin", "earlier"));
        BackupOptions o = zipOptions();
        o.entries = {source("big.bin", "version 1"), source("other.txt", "other")};
        // Written to after the archiver has read it, before the run looks again.
        writeFile(hook, QStringLiteral("printf ', and more' >> '%1'\n%2")
                            .arg(o.entries[0], c.keepsChanging ? "" : "rm '" + hook + "'\n")
                            .toUtf8());
        RecordingObserver observer;
        bool written = false;
        observer.onProgress = [&](int entry, qint64 bytesDone) {
            if (c.keepsChanging && entry == 1 && bytesDone > 0 && !written) { // the steady copy
                written = true;
                QFile file(o.entries[0]);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(", again");
            }
        };
        const RunSummary summary = SaveAll(o, observer);
        const QString archive = path("dest/Backup.zip");
        EXPECT_EQ(archiveNames(archive), c.names);
        if (!c.member.isEmpty()) {
            EXPECT_EQ(archivedContent(archive, "big.bin"), c.member);
        }
        if (c.keepsChanging) {
            EXPECT_EQ(summary.status, problemStatus(1));
            EXPECT_EQ(historyLines(),
                      QStringList({notBackedUpLine("big.bin", "the source file kept changing "
                                                              "while it was packed"),
                                   savedLine("Backup.zip")}));
        } else {
            EXPECT_EQ(summary.status, kComplete);
            EXPECT_EQ(historyLines(), QStringList{savedLine("Backup.zip")});
        }
        ASSERT_EQ(observer.results.size(), 2);
        EXPECT_EQ(observer.results[0].ok, !c.keepsChanging);
    }
}

// Whatever the archiver says, only a readable zip archive holding exactly the expected members
// replaces the earlier one.
TEST_F(ZipRunTest, AnArchiveThatIsNotWhatItShouldBeNeverReplacesTheEarlierOne) {
    struct Case {
        QString onAdd; // what the archiver does when asked to pack
        QString reason;
    };
    const QString unusable = "the new archive was not usable: it is not a readable zip archive";
    const QList<Case> cases = {
        {"printf garbage > \"$target\"; exit 0", unusable},
        {"printf garbage > \"$target\"; exit 1", unusable},
        {"/usr/bin/7za \"$@\" > /dev/null; /usr/bin/7za d \"$target\" b.txt > /dev/null; exit 0",
         "the new archive does not hold the files it should"},
    };
    makeArchive(path("dest/Backup.zip"), source("a.txt", "earlier"));
    const QByteArray before = readFile(path("dest/Backup.zip"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onAdd.toStdString());
        QFile::remove(path("temp/Tallowick.txt"));
        installArchiver("for arg; do case \"$arg\" in *.tallowick-tmp-*) target=\"${arg#*!}\";; "
                        "esac; done\n"
                        "if [ \"$1\" = a ]; then " +
                        c.onAdd + "; fi\nexec /usr/bin/7za \"$@\"\n");
        BackupOptions o = zipOptions();
        o.entries = {source("a.txt", "a"), source("b.txt", "b")};
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
        EXPECT_EQ(historyLines(),
                  QStringList{"Backup.zip was not created at " + kNowText + ": " + c.reason});
        EXPECT_EQ(readFile(path("dest/Backup.zip")), before);
        EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"});
    }
}

TEST_F(ZipRunTest, OnlyTheLastWordsOfATalkativeArchiverAreKept) {
    installArchiver("head -c 30000000 /dev/zero | tr '\\0' x >&2; echo ' the end' >&2; exit 2\n");
    BackupOptions o = zipOptions();
    o.entries = {source("a.txt", "a")};
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
    const QStringList lines = historyLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Backup.zip was not created at " + kNowText + ": xxx"));
    EXPECT_TRUE(lines[0].endsWith("xxx the end"));
    EXPECT_LT(lines[0].size(), 5000);
}

// A run whose files are all as they went into the last archive this process made, which is
// still as the run left it, makes no new archive and writes no line; any change makes one.
TEST_F(ZipRunTest, UnchangedFilesMakeNoNewArchive) {
    struct Change {
        const char* what;
        std::function<void(BackupOptions&)> make;
    };
    // New bytes of the same size under the same modification time: only the change time tells.
    const auto sameSizeAndTime = [](const QString& file) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        writeFile(file, QByteArray(info.st_size, 'z'));
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    };
    const QString archive = path("dest/Backup.zip");
    const QList<Change> changes = {
        {"a source edited", [&](BackupOptions& o) { writeFile(o.entries[0], "a, edited"); }},
        {"a source rewritten in place", [&](BackupOptions& o) { sameSizeAndTime(o.entries[1]); }},
        {"the archive touched",
         [&](BackupOptions&) {
             QFile file(archive);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                              QFileDevice::FileModificationTime);
         }},
        {"the archive moved away and linked to",
         [&](BackupOptions&) {
             ASSERT_TRUE(QFile::rename(archive, path("moved.zip")));
             ASSERT_TRUE(QFile::link(path("moved.zip"), archive));
         }},
        {"an entry added", [&](BackupOptions& o) { o.entries.append(source("c.txt", "c")); }},
    };
    RunMemory memory;
    BackupOptions o = zipOptions();
    o.memory = &memory;
    o.entries = {source("a.txt", "a"), source("b.txt", "b")};
    letSettle(o.entries);
    RecordingObserver observer;
    ASSERT_EQ(SaveAll(o, observer).status, kComplete);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        QFile::remove(path("temp/Tallowick.txt"));
        const FileState made = StateOf(archive);
        observer.results.clear();
        EXPECT_EQ(SaveAll(o, observer).status, kComplete);
        EXPECT_EQ(StateOf(archive), made);
        EXPECT_TRUE(historyLines().isEmpty());
        ASSERT_EQ(observer.results.size(), o.entries.size());
        for (const EntryResult& result : std::as_const(observer.results))
            EXPECT_TRUE(result.ok && result.upToDate);

        change.make(o);
        letSettle(o.entries);
        observer.results.clear();
        EXPECT_EQ(SaveAll(o, observer).status, kComplete);
        EXPECT_NE(StateOf(archive), made);
        EXPECT_EQ(historyLines(), QStringList{savedLine("Backup.zip")});
        for (const EntryResult& result : std::as_const(observer.results))
            EXPECT_TRUE(result.ok && !result.upToDate);
    }
    // A stamped run would only copy the unchanged archive under another name.
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"});
}

// Runs in the same second, or after the clock went back, make stamped archive names that are
// taken: the new archive gets a number and every earlier archive stays as it was.
TEST_F(ZipRunTest, TakenStampedArchiveNameGetsANumberAndReplacesNothing) {
    const QString file = source("x.txt", "first");
    BackupOptions o = zipOptions();
    o.entries = {file};
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    const QString stamped = "Backup Date Dec 7 2026 Time 01 05 09 PM";
    const QStringList names = {stamped + ".zip", stamped + " (2).zip", stamped + " (3).zip"};
    const QStringList contents = {"first", "second version", "third"};
    for (const QString& content : contents) {
        writeFile(file, content.toUtf8());
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, kComplete);
    }
    EXPECT_EQ(namesIn("dest"), QStringList({names[1], names[2], names[0]}));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(archivedContent(path("dest/" + names[i]), "x.txt"), contents[i]) << i;
    EXPECT_EQ(historyLines(),
              QStringList({savedLine(names[0]), savedLine(names[1]), savedLine(names[2])}));
}

// Where times are kept in whole seconds, a source rewritten with the same size within the
// second its archive was made keeps every time it had: the next run packs it all the same.
TEST_F(OneSecondFileSystemTest, ARewriteWithinTheSecondOfTheArchiveIsPacked) {
    const QString file = m_mount + "/data.txt";
    RunMemory memory;
    BackupOptions o = options();
    o.zipMode = true;
    o.entries = {file};
    o.destinationFolder = m_mount + "/";
    o.memory = &memory;
    startOfASecond();
    writeFile(file, "first");
    RecordingObserver first;
    EXPECT_EQ(SaveAll(o, first).status, kComplete);
    writeFile(file, "other");
    RecordingObserver second;
    EXPECT_EQ(SaveAll(o, second).status, kComplete);
    ASSERT_EQ(second.results.size(), 1);
    EXPECT_FALSE(second.results[0].upToDate);
    EXPECT_EQ(archivedContent(m_mount + "/Backup.zip", "data.txt"), "other");
}

// A run killed while the archiver builds the new archive from the earlier one leaves the
// earlier archive whole; the archiver ends with it, and the next run clears what is left and
// keeps the member of a file that is gone.
TEST_F(ZipRunTest, KilledRunLeavesTheEarlierArchiveWhole) {
    const QStringList killPoints = {
        "\"$1\" = a", // packing from the earlier archive
    };
    const QString marker = path("archiving");
    for (const QString& killPoint : killPoints) {
        SCOPED_TRACE(killPoint.toStdString());
        QFile::remove(path("program/7za"));
        BackupOptions o = zipOptions();
        o.entries = {source("a.txt", "a, first"), source("report.doc", "the report")};
        RecordingObserver observer;
        ASSERT_EQ(SaveAll(o, observer).status, kComplete);
        const QByteArray earlier = readFile(path("dest/Backup.zip"));
        QFile::remove(path("temp/Tallowick.txt"));
        writeFile(o.entries[0], "a, second");
        ASSERT_TRUE(QFile::remove(o.entries[1]));
        QFile::remove(marker);
        installArchiver("target=; for arg; do case \"$arg\" in *.tallowick-tmp-*) target=1;; "
                        "esac; done\n"
                        "if [ " +
                        killPoint + " ]; then echo $$ > '" + marker + "'; exec sleep 600; fi\n" +
                        "exec /usr/bin/7za \"$@\"\n");

        QProcess child;
        child.start(QDir(QCoreApplication::applicationDirPath()).filePath("backup_run_child"),
                    QStringList{"zip", o.destinationFolder, o.temporaryFolder, o.programFolder,
                                o.historyLogPath} +
                        o.entries);
        ASSERT_TRUE(child.waitForStarted());
        while (readFile(marker).isEmpty() && child.state() != QProcess::NotRunning)
            child.waitForFinished(10);
        ASSERT_FALSE(readFile(marker).isEmpty()) << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // The archiver went with the run: nothing writes into the destination any more.
        const QString archiverStat = "/proc/" + readFile(marker).trimmed() + "/stat";
        const auto archiverRuns = [&] {
            const QByteArray stat = readFile(archiverStat);
            return !stat.isEmpty() && stat.at(stat.lastIndexOf(')') + 2) != 'Z';
        };
        const QDeadlineTimer deadline(30000);
        while (archiverRuns() && !deadline.hasExpired())
            QThread::msleep(10);
        EXPECT_FALSE(archiverRuns());

        EXPECT_EQ(readFile(path("dest/Backup.zip")), earlier);
        for (const QString& name : namesIn("dest"))
            EXPECT_TRUE(name == "Backup.zip" || IsTemporaryName(name)) << name.toStdString();
        EXPECT_FALSE(historyLines().contains(savedLine("Backup.zip")));

        QFile::remove(path("program/7za"));
        QFile::remove(path("temp/Tallowick.txt"));
        EXPECT_EQ(SaveAll(o, observer).status, problemStatus(1));
        EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"});
        EXPECT_EQ(archivedContent(path("dest/Backup.zip"), "a.txt"), "a, second");
        EXPECT_EQ(archivedContent(path("dest/Backup.zip"), "report.doc"), "the report");
    }
}

// An archive the archiver cannot read, or cannot update, is never replaced: it is set aside
// under a name of its own, said once, and the members the archiver still reads of it whole
// are carried over for files that are gone.
TEST_F(ZipRunTest, ADamagedArchiveIsSetAsideAndWhatCanBeReadOfItIsCarriedOver) {
    const QList<std::pair<QString, QByteArray>> earlier = {
        {"a.txt", patterned(20000, 'a')},
        {"b.txt", patterned(20000, 'b')},
        {"c.txt", patterned(20000, 'c')},
        {"d.txt", "d, earlier"},
    };
    for (const auto& [name, content] : earlier)
        source("earlier/" + name, content);
    sevenZip({"a", "-tzip", path("earlier.zip"), path("src/earlier/a.txt"),
              path("src/earlier/b.txt"), path("src/earlier/c.txt"), path("src/earlier/d.txt")});
    const QByteArray good = readFile(path("earlier.zip"));
    const qsizetype end = good.lastIndexOf(QByteArray("PK\x05\x06", 4));

    const QString unreadable = "it is not a readable zip archive";
    const QString notUpdated = "the archiver could not update it: ";
    struct Case {
        const char* what;
        QByteArray archive;
        QStringList carried; // the members of the gone files
        QString why;         // the start of it
    };
    QByteArray cutShort = good.first(dataOf(good, "c.txt") + 1000);
    cutShort[dataOf(good, "b.txt") + 100] =
        static_cast<char>(~cutShort[dataOf(good, "b.txt") + 100]);
    QByteArray localHeaderOverwritten = good;
    localHeaderOverwritten.replace(localHeaderOf(good, "c.txt"), 4, "XXXX");
    // A directory of one member, past the end record, with an end record of its own.
    const QByteArray ghost = zipDirectoryEntry("ghost.txt");
    const QByteArray appended = good + ghost + zipEndRecord(1, ghost.size(), good.size());
    const QList<Case> cases = {
        // The archiver recovers a.txt; b.txt comes out with the wrong content, c.txt cut.
        {"cut short", cutShort, {"a.txt"}, unreadable},
        {"a text file", patterned(20000, 't').toBase64(), {}, unreadable},
        {"an end record that claims an empty directory",
         good.first(end) + zipEndRecord(0, 0, end),
         {"a.txt", "b.txt", "c.txt"},
         unreadable},
        // The directory reader takes these for sound; the archiver cannot update them.
        {"a local header overwritten", localHeaderOverwritten, {"a.txt", "b.txt"}, notUpdated},
        {"a directory appended past the end", appended, {"a.txt", "b.txt", "c.txt"}, notUpdated},
    };
    const QString stem = "Backup.zip.damaged-20261207-130509";
    QStringList asides; // each case's aside name is taken by the cases before it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asides.append(
            asides.isEmpty() ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(asides.size() + 1));
        const QString archive = path("dest/Backup.zip");
        writeFile(archive, c.archive);
        QFile::remove(path("temp/Tallowick.txt"));
        BackupOptions o = zipOptions();
        o.entries = {path("src/a.txt"), path("src/b.txt"), path("src/c.txt"),
                     source("d.txt", "d, now")};
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status,
                  QStringLiteral("Auto Backup finished with 4 problem(s) at %1 - Backup.zip could "
                                 "not be used and is kept as %2 - see the history log")
                      .arg(kNowText, asides.last()));
        QStringList expected = c.carried;
        expected.append("d.txt");
        EXPECT_EQ(archiveNames(archive), expected);
        for (const QString& name : c.carried)
            EXPECT_EQ(archivedContent(archive, name), readFile(path("src/earlier/" + name)))
                << name.toStdString();
        EXPECT_EQ(archivedContent(archive, "d.txt"), "d, now");
        EXPECT_EQ(readFile(path("dest/" + asides.last())), c.archive);
        EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"} + asides);
        const QStringList lines = historyLines();
        ASSERT_EQ(lines.size(), 5);
        const QString aside = "Backup.zip could not be used at " + kNowText + ": ";
        EXPECT_TRUE(lines[3].startsWith(aside + c.why)) << lines[3].toStdString();
        EXPECT_TRUE(lines[3].endsWith("; it is kept as " + asides.last()))
            << lines[3].toStdString();
        EXPECT_EQ(lines[4], savedLine("Backup.zip"));
        EXPECT_FALSE(QFileInfo::exists(KeptMembersFolder(o.temporaryFolder)));

        // Said once: the next run builds on the new archive.
        QFile::remove(path("temp/Tallowick.txt"));
        EXPECT_EQ(SaveAll(o, observer).status, problemStatus(3));
        EXPECT_EQ(archiveNames(archive), expected);
        EXPECT_EQ(historyLines().size(), 4);
        EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"} + asides);
    }
}

// The last stamped archive, on which the next stamped one is built, is set aside the same way.
TEST_F(ZipRunTest, ADamagedStampedArchiveIsSetAsideToo) {
    RunMemory memory;
    BackupOptions o = zipOptions();
    o.memory = &memory;
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.entries = {source("a.txt", "a, earlier"), source("b.txt", "b")};
    RecordingObserver observer;
    ASSERT_EQ(SaveAll(o, observer).status, kComplete);
    const QString first = "Backup Date Dec 7 2026 Time 01 05 09 PM.zip";
    writeFile(path("dest/" + first), "no archive any more");

    QFile::remove(path("temp/Tallowick.txt"));
    ASSERT_TRUE(QFile::remove(o.entries[0]));
    o.clock = [] { return kNow.addSecs(60); };
    const QString later = "12/7/26 1:06:09 PM";
    const QString aside = first + ".damaged-20261207-130609";
    EXPECT_EQ(SaveAll(o, observer).status,
              "Auto Backup finished with 2 problem(s) at " + later + " - " + first +
                  " could not be used and is kept as " + aside + " - see the history log");
    const QString second = "Backup Date Dec 7 2026 Time 01 06 09 PM.zip";
    EXPECT_EQ(namesIn("dest"), QStringList({aside, second}));
    EXPECT_EQ(archiveNames(path("dest/" + second)), QStringList{"b.txt"});
    EXPECT_EQ(historyLines(),
              QStringList({"a.txt was not backed up at " + later + ": source file not found",
                           first + " could not be used at " + later +
                               ": it is not a readable zip archive; it is kept as " + aside,
                           second + " was backup saved at " + later}));
}

// Other users must not read the packed files out of the archive: it is its owner's alone from
// its first byte whatever the umask, and a mode the person made tighter stays.
TEST_F(ZipRunTest, AnArchiveIsReadableByItsOwnerAlone) {
    const mode_t savedUmask = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(savedUmask); });
    const QString modes = path("modes");
    // Notes the mode of each archive the archiver wrote, before the run puts it in place.
    installArchiver("/usr/bin/7za \"$@\"; rc=$?\n"
                    "for arg; do case \"$arg\" in *.tallowick-tmp-*) "
                    "stat -c %a \"${arg#*!}\" >> '" +
                    modes +
                    "';; esac; done\n"
                    "exit $rc\n");
    struct Case {
        const char* what;
        int earlier; // the earlier archive's mode; 0: none
        bool stamp;
        int mode;
    };
    const Case cases[] = {
        {"no earlier archive", 0, false, 0600},
        {"an earlier archive made under the umask", 0644, false, 0600},
        {"one the person made private", 0600, false, 0600},
        {"one the person made read-only", 0400, false, 0400},
        {"a stamped archive", 0, true, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : namesIn("dest"))
            QFile::remove(path("dest/" + name));
        QFile::remove(modes);
        if (c.earlier != 0) {
            makeArchive(path("dest/Backup.zip"), source("earlier.txt", "earlier"));
            ASSERT_EQ(::chmod(QFile::encodeName(path("dest/Backup.zip")).constData(), c.earlier),
                      0);
        }
        BackupOptions o = zipOptions();
        o.stamp = c.stamp;
        o.stampForm = StampForm::DateAndTime;
        o.entries = {source("a.txt", "a")};
        RecordingObserver observer;
        ASSERT_EQ(SaveAll(o, observer).status, kComplete);
        const QStringList names = namesIn("dest");
        ASSERT_EQ(names.size(), 1);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path("dest/" + names[0])).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(c.mode));
        const QByteArrayList written = readFile(modes).trimmed().split('\n');
        EXPECT_EQ(written, QByteArrayList(written.size(), "600"));
    }
}
