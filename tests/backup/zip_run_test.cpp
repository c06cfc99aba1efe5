#include "backup/work_folder.h"
#include "backup_test_support.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>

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
};

TEST_F(ZipRunTest, NamesakesGetNamesOfTheirOwnInTheListAndTheArchive) {
    BackupOptions o = zipOptions();
    o.entries = {source("A/a.txt", "first"),     source("B/a.txt", "second"),
                 source("C/a.txt", "third"),     source("D/README", "read me"),
                 source("E/README", "me too"),   source("F/Notes.txt", "upper"),
                 source("G/notes.txt", "lower"), source("H/any*.txt", "wild")};
    RecordingObserver observer;
    EXPECT_EQ(SaveAll(o, observer).status, kComplete);

    const QStringList names = {"a.txt",    "a_1.txt",   "a_1_2.txt",   "README",
                               "README_1", "Notes.txt", "notes_1.txt", "any_.txt"};
    QByteArray list;
    for (const QString& name : names)
        list += QFile::encodeName(workFile(name)) + "\r\n";
    EXPECT_EQ(readFile(path("temp/list.txt")), list);
    QStringList sorted = names;
    sorted.sort();
    const QString archive = path("dest/Backup.zip");
    EXPECT_EQ(archiveNames(archive), sorted);
    EXPECT_EQ(archivedContent(archive, "a_1.txt"), "second");
    EXPECT_EQ(archivedContent(archive, "README_1"), "me too");
    EXPECT_EQ(namesIn("dest"), QStringList{"Backup.zip"});
    EXPECT_TRUE(historyLines().isEmpty());
    ASSERT_EQ(observer.results.size(), names.size());
    EXPECT_TRUE(observer.results[2].ok);
    EXPECT_EQ(observer.results[2].destination, workFile("a_1_2.txt"));
}

TEST_F(ZipRunTest, PlainArchiveIsBuiltAnewAndAStampedOneIsAddedTo) {
    struct Case {
        bool stamp;
        QString archive;
        QStringList names;
    };
    const QList<Case> cases = {
        {false, "Backup.zip", {"a.txt"}},
        {true, "Backup Dec 7 2026.zip", {"a.txt", "earlier.txt"}},
    };
    const QString earlier = source("earlier.txt", "from an earlier run");
    for (const Case& c : cases) {
        const QString archive = path("dest/" + c.archive);
        makeArchive(archive, earlier);
        BackupOptions o = zipOptions();
        o.stamp = c.stamp;
        o.stampForm = StampForm::DateOnly;
        o.entries = {source("a.txt", "new")};
        RecordingObserver observer;
        EXPECT_EQ(SaveAll(o, observer).status, kComplete);
        EXPECT_EQ(archiveNames(archive), c.names);
        EXPECT_EQ(archivedContent(archive, "a.txt"), "new");
        EXPECT_EQ(namesIn("dest").size(), 1 + (c.stamp ? 1 : 0));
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

TEST_F(ZipRunTest, ArchiverIsFoundBesideTheProgramOrTheOldArchiveStays) {
    struct Case {
        bool besideProgram;
        QString status;
        QStringList lines;
    };
    const QList<Case> cases = {
        {true, kComplete, {}},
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
    EXPECT_TRUE(summary.stopped);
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
    ASSERT_EQ(observer.failures.size(), 1);
    EXPECT_EQ(observer.failures[0], (FailureReport{"in Brennock2021/08/31.IntervalSave.SaveAll ",
                                                   156, "source file not found"}));
    EXPECT_EQ(historyLines(), QStringList{notBackedUpLine("gone.txt", "source file not found")});
    EXPECT_EQ(archiveNames(path("dest/Backup.zip")), QStringList{"a.txt"});
    EXPECT_FALSE(QFile::exists(workFile("gone.txt")));
}

TEST_F(FullDestinationTest, FailedArchiverKeepsTheOldArchive) {
    writeFile(path("src/earlier.txt"), "earlier");
    sevenZip({"a", m_mount + "/Backup.zip", path("src/earlier.txt")});
    const QByteArray before = readFile(m_mount + "/Backup.zip");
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
    ASSERT_EQ(observer.results.size(), 1);
    EXPECT_FALSE(observer.results[0].ok);
}
