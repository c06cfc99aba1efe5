#include "backup/copy_limits.h"
#include "backup/run_memory.h"
#include "backup_test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
const QDateTime kOld(QDate(2020, 3, 4), QTime(5, 6, 7));

void setModified(const QString& file, const QDateTime& when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QString copyName(const QString& file, StampForm form, double hoursAgo, int number = 1) {
    return BackupFileName(file, true, form, kNow.addSecs(static_cast<qint64>(-hoursAgo * 3600)),
                          kEnglish, number);
}

QString deletedLine(const QString& name, const QString& keeping) {
    return name + " was deleted at " + kNowText + " (keeping " + keeping + ")";
}

RunSummary run(const BackupOptions& o) {
    RecordingObserver observer;
    const RunSummary summary = SaveAll(o, observer);
    EXPECT_TRUE(observer.failures.isEmpty());
    return summary;
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}
} // namespace

class RunPruningTest : public BackupTest {
protected:
    // A file in relative with the given names; returns them.
    QStringList files(const QString& relative, const QStringList& names) {
        for (const QString& name : names)
            writeFile(path(relative + "/" + name), name.toUtf8());
        return names;
    }
};

// In the backup folder and in each file's own folder, in both stamp forms: the file just
// backed up keeps its newest copies; other files' copies and names only like its copies stay.
TEST_F(RunPruningTest, PrunesTheCopiedFileInEachPlaceAndForm) {
    struct Case {
        DestinationChoice destination;
        QString folder; // where the copies lie
        StampForm form;
        double unit; // hours between the earlier copies
    };
    const QList<Case> cases = {
        {DestinationChoice::FixedFolder, "dest", StampForm::DateAndTime, 1},
        {DestinationChoice::FixedFolder, "dest", StampForm::DateOnly, 24},
        {DestinationChoice::FileFolder, "src", StampForm::DateAndTime, 1},
        {DestinationChoice::FileFolder, "src", StampForm::DateOnly, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + (c.unit == 1 ? " date and time" : " date"));
        QDir(path("dest")).removeRecursively();
        QDir(path("src")).removeRecursively();
        QFile::remove(path("temp/Tallowick.txt"));
        BackupOptions o = options();
        o.destination = c.destination;
        o.stamp = true;
        o.stampForm = c.form;
        o.limits = {2, 0};
        o.entries = {source("report.doc", "now")};
        QStringList earlier;
        for (int i = 1; i <= 4; ++i)
            earlier.append(copyName("report.doc", c.form, i * c.unit));
        files(c.folder, earlier);
        const QStringList others =
            files(c.folder, {copyName("other.doc", c.form, 10 * c.unit), "report.doc Backup.doc",
                             "report.doc Backup notes.doc", "report.docx Dec 1 2026.docx"});
        const QStringList before = namesIn(c.folder);

        EXPECT_EQ(run(o).status, kComplete);
        const QString made = copyName("report.doc", c.form, 0);
        QStringList expected = before;
        expected.removeOne(earlier.at(1));
        expected.removeOne(earlier.at(2));
        expected.removeOne(earlier.at(3));
        if (!expected.contains(made))
            expected.append(made);
        EXPECT_EQ(namesIn(c.folder), sorted(expected));
        EXPECT_EQ(readFile(path(c.folder + "/" + made)), "now");
        const QStringList deleted = {deletedLine(earlier.at(1), "2 copies"),
                                     deletedLine(earlier.at(2), "2 copies"),
                                     deletedLine(earlier.at(3), "2 copies")};
        QStringList lines = historyLines();
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines.takeFirst(), savedLine("report.doc"));
        EXPECT_EQ(sorted(lines), sorted(deleted));
    }
}

// A file whose copy failed, whose source is missing, or that was skipped as up to date keeps
// every copy; the other files of the same run are pruned.
TEST_F(RunPruningTest, NothingPrunedWithoutANewCopy) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {1, 1};
    RunMemory memory;
    o.memory = &memory;
    const QString kept = source("kept.txt", "unchanged");
    setModified(kept, kOld);
    letSettle({kept});
    o.entries = {path("src/missing.txt"), kept, source("report.doc", "now")};
    const QStringList old = {copyName("missing.txt", StampForm::DateAndTime, 50),
                             copyName("missing.txt", StampForm::DateAndTime, 60),
                             copyName("kept.txt", StampForm::DateAndTime, 50),
                             copyName("report.doc", StampForm::DateAndTime, 50)};
    files("dest", old);
    EXPECT_EQ(run(o).problems, 1);
    EXPECT_EQ(namesIn("dest"),
              sorted({old.at(0), old.at(1), copyName("kept.txt", StampForm::DateAndTime, 0),
                      copyName("report.doc", StampForm::DateAndTime, 0)}));

    // Up to date now: kept.txt's older copy came back, and stays.
    files("dest", {old.at(2)});
    ASSERT_TRUE(QFile::remove(path("src/report.doc")));
    EXPECT_EQ(run(o).problems, 2);
    EXPECT_TRUE(QFile::exists(path("dest/" + old.at(2))));
    EXPECT_EQ(namesIn("dest").size(), 5);
}

// An up-to-date file is pruned once after the limits changed, and then not again until it
// changes.
TEST_F(RunPruningTest, ChangedLimitsPruneUnchangedFilesOnce) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    RunMemory memory;
    o.memory = &memory;
    const QString notes = source("notes.txt", "unchanged");
    setModified(notes, kOld);
    letSettle({notes});
    o.entries = {notes};
    QStringList old;
    for (int i = 1; i <= 5; ++i)
        old.append(copyName("notes.txt", StampForm::DateAndTime, i));
    files("dest", old);
    o.limits = {5, 0};
    EXPECT_EQ(run(o).status, kComplete);
    EXPECT_EQ(namesIn("dest").size(), 5);

    o.limits = {2, 0};
    EXPECT_EQ(run(o).status, kComplete);
    const QString made = copyName("notes.txt", StampForm::DateAndTime, 0);
    EXPECT_EQ(namesIn("dest"), sorted({made, old.at(0)}));

    files("dest", {old.at(3)});
    EXPECT_EQ(run(o).status, kComplete);
    EXPECT_EQ(namesIn("dest"), sorted({made, old.at(0), old.at(3)}));
}

// Several listed files of one name share their copies' names: none of those copies is pruned,
// and the history log says so once. Nor is a listed file pruned as another's copy.
TEST_F(RunPruningTest, SharedNamesAndListedFilesAreKept) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {1, 0};
    RunMemory memory;
    o.memory = &memory;
    const QString look = copyName("a.txt", StampForm::DateAndTime, 30);
    o.entries = {source("x/notes.txt", "x"), source("y/notes.txt", "y"), source("a.txt", "a"),
                 path("dest/" + look)};
    writeFile(path("dest/" + look), "listed");
    const QStringList old = files("dest", {copyName("notes.txt", StampForm::DateAndTime, 20),
                                           copyName("a.txt", StampForm::DateAndTime, 20)});
    const QString notice = "Copies of notes.txt were not pruned at " + kNowText +
                           ": more than one listed file has this name";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run(o).status, kComplete);
        EXPECT_TRUE(QFile::exists(path("dest/" + old.at(0))));
        EXPECT_FALSE(QFile::exists(path("dest/" + old.at(1))));
        EXPECT_EQ(readFile(path("dest/" + look)), "listed");
        EXPECT_EQ(historyLines().count(notice), 1);
    }
}

// A copy stamped more than a day ahead stops the file's pruning, said once in the history log;
// a copy that cannot be removed is a problem of the run, named there.
TEST_F(RunPruningTest, FutureStampsAndFailedRemovals) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {1, 0};
    RunMemory memory;
    o.memory = &memory;
    o.entries = {source("ahead.txt", "a"), source("stuck.txt", "s")};
    const QStringList old = files("dest", {copyName("ahead.txt", StampForm::DateAndTime, -49),
                                           copyName("ahead.txt", StampForm::DateAndTime, 5),
                                           copyName("stuck.txt", StampForm::DateAndTime, 5)});
    const QString stuck = path("dest/" + old.at(2));
    if (QProcess::execute("chattr", {"+i", stuck}) != 0)
        GTEST_SKIP() << "no file here can be made immutable";
    const RunSummary first = run(o);
    for (const QString& entry : o.entries)
        writeFile(entry, "changed");
    const RunSummary second = run(o);
    QProcess::execute("chattr", {"-i", stuck});
    EXPECT_EQ(first.status, problemStatus(1));
    EXPECT_EQ(second.status, problemStatus(1));
    for (const QString& name : old)
        EXPECT_TRUE(QFile::exists(path("dest/" + name))) << name.toStdString();
    const QStringList lines = historyLines();
    EXPECT_EQ(lines.count("Copies of ahead.txt were not pruned at " + kNowText +
                          ": a copy's stamp lies more than a day ahead of the clock"),
              1);
    EXPECT_EQ(
        lines.count(old.at(2) + " was not deleted at " + kNowText + ": Operation not permitted"),
        2);
}

// Zip runs prune the stamped archives after a complete new one; "Backup.zip" stays, and a
// run that left a file out prunes nothing.
TEST_F(RunPruningTest, ZipArchives) {
    BackupOptions o = options();
    o.zipMode = true;
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {2, 0};
    int minutes = 0;
    o.clock = [&] { return kNow.addSecs(60 * minutes); };
    const QString notes = source("notes.txt", "0");
    o.entries = {notes};
    writeFile(path("dest/Backup.zip"), "plain");
    for (minutes = 0; minutes < 4; ++minutes) {
        writeFile(notes, QByteArray::number(minutes));
        EXPECT_EQ(run(o).problems, 0);
    }
    const auto archive = [](int minute) {
        return ArchiveFileName(true, StampForm::DateAndTime, kNow.addSecs(60 * minute), kEnglish);
    };
    EXPECT_EQ(namesIn("dest"), sorted({"Backup.zip", archive(2), archive(3)}));

    o.entries.append(path("src/missing.txt"));
    EXPECT_EQ(run(o).problems, 1);
    EXPECT_EQ(namesIn("dest"), sorted({"Backup.zip", archive(2), archive(3), archive(4)}));
}

class FullDiskPruningTest : public FullDestinationTest {};

// A full disk fails one file's copy: that file keeps its copies, and the next file is still
// pruned after its own copy.
TEST_F(FullDiskPruningTest, PrunesAfterAnotherFilesFailedCopy) {
    BackupOptions o = options();
    o.destinationFolder = m_mount + "/";
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {1, 0};
    o.entries = {source("big.bin", patterned(2 * 1024 * 1024, 1)), source("small.txt", "s")};
    const QStringList old = {copyName("big.bin", StampForm::DateAndTime, 1),
                             copyName("small.txt", StampForm::DateAndTime, 1)};
    for (const QString& name : old)
        writeFile(m_mount + "/" + name, "old");
    EXPECT_EQ(run(o).problems, 1);
    EXPECT_TRUE(QFile::exists(m_mount + "/" + old.at(0)));
    EXPECT_FALSE(QFile::exists(m_mount + "/" + old.at(1)));
    EXPECT_TRUE(QFile::exists(m_mount + "/" + copyName("small.txt", StampForm::DateAndTime, 0)));
}

// The runs of one process over many changes keep exactly the newest copies, whether they read
// the folder or know it from the run before; a copy put there by something else is found; a
// file not listed keeps its copies.
TEST_F(RunPruningTest, ManyRunsOfOneProcess) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {3, 0};
    RunMemory memory;
    o.memory = &memory;
    int minutes = 0;
    o.clock = [&] { return kNow.addSecs(60 * minutes); };
    const QString notes = source("notes.txt", "");
    o.entries = {notes};
    const auto copyAt = [](const QString& file, int minute) {
        return BackupFileName(file, true, StampForm::DateAndTime, kNow.addSecs(60 * minute),
                              kEnglish);
    };
    const QString otherCopy = copyAt("other.txt", -90);
    writeFile(path("dest/" + otherCopy), "not listed");
    for (minutes = 0; minutes < 8; ++minutes) {
        writeFile(notes, QByteArray::number(minutes));
        if (minutes == 5)
            writeFile(path("dest/" + copyAt("notes.txt", -60)), "put there by hand");
        EXPECT_EQ(run(o).problems, 0);
        QStringList expected = {otherCopy};
        for (int minute = std::max(0, minutes - 2); minute <= minutes; ++minute)
            expected.append(copyAt("notes.txt", minute));
        EXPECT_EQ(namesIn("dest"), sorted(expected)) << minutes;
        EXPECT_EQ(readFile(path("dest/" + copyAt("notes.txt", minutes))),
                  QByteArray::number(minutes));
    }
}

// Runs within one second number their copies. A number that pruning freed is not taken again:
// the copy kept is always the newest content, not one that only has a higher number.
TEST_F(RunPruningTest, RunsInOneSecondKeepTheNewestCopies) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {2, 0};
    o.clock = [] { return kNow; };
    const QString notes = source("notes.txt", "");
    o.entries = {notes};
    for (int round = 1; round <= 6; ++round) {
        writeFile(notes, QByteArray::number(round));
        EXPECT_EQ(run(o).problems, 0);
        QList<QByteArray> kept;
        for (const QString& name : namesIn("dest"))
            kept.append(readFile(path("dest/" + name)));
        std::sort(kept.begin(), kept.end());
        QList<QByteArray> newest{QByteArray::number(round)};
        if (round > 1)
            newest.prepend(QByteArray::number(round - 1));
        EXPECT_EQ(kept, newest) << round;
    }
}

// Many files pruned in one run, one copy among them immutable: every other chosen copy goes, each
// with its line; the one left is a problem of this run and of the next that chooses it again.
TEST_F(RunPruningTest, ManyRemovalsAtOnce) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.limits = {1, 0};
    RunMemory memory;
    o.memory = &memory;
    QStringList old;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        o.entries.append(source(name, "new"));
        old << files("dest", {copyName(name, StampForm::DateAndTime, 1),
                              copyName(name, StampForm::DateAndTime, 2)});
    }
    const QString stuck = path("dest/" + old.at(17));
    if (QProcess::execute("chattr", {"+i", stuck}) != 0)
        GTEST_SKIP() << "no file here can be made immutable";
    const RunSummary first = run(o);
    for (const QString& entry : o.entries)
        writeFile(entry, "newer");
    const RunSummary second = run(o);
    QProcess::execute("chattr", {"-i", stuck});
    EXPECT_EQ(first.problems, 1);
    EXPECT_EQ(second.problems, 1);
    EXPECT_EQ(namesIn("dest").size(), 40 + 1);
    EXPECT_TRUE(QFile::exists(stuck));
    const QStringList lines = historyLines();
    for (const QString& name : old) {
        if (name != old.at(17)) {
            EXPECT_EQ(lines.count(deletedLine(name, "1 copy")), 1) << name.toStdString();
        }
    }
    EXPECT_EQ(
        lines.count(old.at(17) + " was not deleted at " + kNowText + ": Operation not permitted"),
        2);
}

// A run that remembers nothing (from the command line) finds an unchanged file's newest copy by
// its name, copies nothing, and prunes the rest, as it cannot know whether the limits changed.
TEST_F(RunPruningTest, RunWithoutMemoryPrunesUnchangedFiles) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    const QString notes = source("notes.txt", "unchanged");
    setModified(notes, kOld);
    letSettle({notes});
    o.entries = {notes};
    EXPECT_EQ(run(o).status, kComplete);
    const QString newest = copyName("notes.txt", StampForm::DateAndTime, 0);
    const QStringList old = files("dest", {copyName("notes.txt", StampForm::DateAndTime, 1),
                                           copyName("notes.txt", StampForm::DateAndTime, 2),
                                           copyName("notes.txt", StampForm::DateAndTime, 3)});
    o.limits = {2, 0};
    EXPECT_EQ(run(o).status, kComplete);
    EXPECT_EQ(namesIn("dest"), sorted({newest, old.at(0)}));
    EXPECT_EQ(historyLines().filter(" was backup saved at ").size(), 1);
}

// What the question before a tighter limit counts is what the next run deletes: not the copies
// of names several listed files share, nor a listed file, nor the newest.
TEST_F(RunPruningTest, ForecastCountsWhatARunDeletes) {
    BackupOptions o = options();
    o.stamp = true;
    o.stampForm = StampForm::DateAndTime;
    o.entries = {source("a.txt", "a"), source("b.txt", "b"), source("x/c.txt", "cx"),
                 source("y/c.txt", "cy")};
    for (const QString& entry : o.entries) {
        setModified(entry, kOld);
        letSettle({entry});
    }
    EXPECT_EQ(run(o).status, kComplete);
    const QString listedCopy = copyName("b.txt", StampForm::DateAndTime, 5);
    files("dest", {copyName("a.txt", StampForm::DateAndTime, 1),
                   copyName("a.txt", StampForm::DateAndTime, 2),
                   copyName("a.txt", StampForm::DateAndTime, 3),
                   copyName("c.txt", StampForm::DateAndTime, 1), listedCopy});
    o.entries.append(path("dest/" + listedCopy));
    o.limits = {2, 0};
    const RemovalForecast forecast = ForecastRemovals(o, kNow);
    EXPECT_EQ(forecast.backups, 2);
    EXPECT_EQ(forecast.files, 1);
    EXPECT_EQ(ForecastRemovals(o, kNow.addDays(-1)).backups, 0); // every stamp ahead: kept

    EXPECT_EQ(run(o).problems, 0);
    EXPECT_EQ(historyLines().filter(" was deleted at ").size(), forecast.backups);

    o.zipMode = true;
    for (const int hoursAgo : {1, 2, 3})
        files("dest", {ArchiveFileName(true, StampForm::DateAndTime, kNow.addSecs(-hoursAgo * 3600),
                                       kEnglish)});
    files("dest", {"Backup.zip"});
    EXPECT_EQ(ForecastRemovals(o, kNow).backups, 1); // the oldest of three archives
    o.stamp = false;
    EXPECT_EQ(ForecastRemovals(o, kNow).backups, 0);
}
