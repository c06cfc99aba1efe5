#include "backup/temporary_files.h"
#include "backup_test_support.h"
#include "support/failing_file_system.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

// Fails the 1st, 2nd, 3rd, ... file-system call of a run until a run gets through untouched,
// once as a single failure and once as a failure that lasts. After every one the earlier
// backups are whole, nothing half-written has a final name, the sources are untouched, and
// whatever did not reach its backup is in the history log (or, when the log itself could not
// be written, in a failure report); and nothing the failure left behind keeps the next run,
// with nothing failing, from getting through.

namespace {
using FailingFileSystem::Kind;

constexpr int kGiveUpAfter = 5000; // calls; a run never makes this many

const char* nameOf(Kind kind) {
    return kind == Kind::Once ? "once" : "from then on";
}

struct Entry {
    QString name;
    QByteArray earlier; // the earlier backup
    QByteArray current; // the source now
};

const QList<Entry> kEntries = {
    {"notes.txt", "earlier notes", "the notes of today"},
    {"data.bin", patterned(2000, 1), patterned(300 * 1024, 2)},
};

int exitCodeOf(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode();
}

// The content of name in archive; empty when it is not there.
QByteArray packed(const QString& archive, const QString& name) {
    QByteArray content;
    return exitCodeOf("7za", {"e", "-so", archive, name}, &content) == 0 ? content : QByteArray();
}

// One run with one failing call, in a folder of its own.
class SweepRun {
public:
    SweepRun(const QString& root, bool zipMode)
        : m_root(root) {
        for (const Entry& entry : kEntries)
            writeFile(m_root + "/src/" + entry.name, entry.current);
        for (const char* folder : {"dest", "temp", "program"})
            QDir().mkpath(m_root + "/" + folder);
        m_options.zipMode = zipMode;
        m_options.destination = DestinationChoice::FixedFolder;
        m_options.destinationFolder = m_root + "/dest/";
        m_options.temporaryFolder = m_root + "/temp";
        m_options.programFolder = m_root + "/program";
        m_options.historyLogPath = FormHistoryLogPath(m_options.temporaryFolder);
        m_options.clock = [] { return kNow; };
        m_options.locale = kEnglish;
        m_options.workFolderWaitMsecs = 30000;
        for (const Entry& entry : kEntries)
            m_options.entries.append(m_root + "/src/" + entry.name);
    }

    // "Create new file on backup": a new stamped name each run.
    void stampEachRun() {
        m_options.stamp = true;
        m_options.stampForm = StampForm::DateAndTime;
    }

    void limitCopies(const CopyLimits& limits) { m_options.limits = limits; }

    FailingFileSystem::Outcome run(int nth, Kind kind) {
        FailingFileSystem::arm(nth, kind);
        summary = SaveAll(m_options, observer);
        return FailingFileSystem::disarm();
    }

    // Lists one more file, from an earlier list.
    void addEntry(const QString& name, const QByteArray& contents) {
        writeFile(m_root + "/src/" + name, contents);
        m_options.entries.append(m_root + "/src/" + name);
    }

    // The next run, with nothing failing.
    RunSummary runAgain() {
        RecordingObserver again;
        return SaveAll(m_options, again);
    }

    QString dest(const QString& name) const { return m_root + "/dest/" + name; }
    QString log() const { return QString::fromUtf8(readFile(m_options.historyLogPath)); }
    QStringList lines() const { return log().split("\r\n", Qt::SkipEmptyParts); }
    bool logged(const QString& line) const { return lines().contains(line); }
    bool loggedStart(const QString& start) const {
        const QStringList all = lines();
        return std::any_of(all.cbegin(), all.cend(),
                           [&](const QString& line) { return line.startsWith(start); });
    }
    bool notBackedUp(const QString& name) const {
        return loggedStart(name + " was not backed up at ");
    }
    bool reported() const { return !observer.failures.isEmpty(); }

    QStringList destinationNames() const {
        return QDir(m_root + "/dest").entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    void expectSourcesUntouched() const {
        for (const Entry& entry : kEntries)
            EXPECT_EQ(readFile(m_root + "/src/" + entry.name), entry.current)
                << qPrintable(entry.name);
        EXPECT_EQ(QDir(m_root + "/src").entryList(QDir::Files | QDir::Hidden).size(),
                  kEntries.size());
    }

    // Only final names and recognisable temporary files lie in the destination.
    void expectOnlyFinalNames(const QStringList& finals) const {
        for (const QString& name : destinationNames())
            EXPECT_TRUE(finals.contains(name) || IsTemporaryName(name)) << name.toStdString();
    }

    RecordingObserver observer;
    RunSummary summary;

private:
    QString m_root;
    BackupOptions m_options;
};

std::string describe(Kind kind, int nth, const FailingFileSystem::Outcome& outcome,
                     const SweepRun& run) {
    return QStringLiteral("call %1 failing %2 (first failed: %3)\nlog:\n%4")
        .arg(nth)
        .arg(nameOf(kind), outcome.firstFailed, run.log())
        .toStdString();
}
} // namespace

class IoErrorSweepTest : public BackupTest {
protected:
    // One mode's sweep: how each run's folder is made ready, and what must hold after a run in
    // which one file-system call failed, and after the run that follows it. check returns
    // whether every entry got its new copy.
    struct Mode {
        const char* name;
        bool zip;
        std::function<void(SweepRun&)> prepare;
        std::function<bool(SweepRun&)> check;
        std::function<void(SweepRun&)> checkNextRun;
    };

    // Fails the 1st, 2nd, ... call the run makes, once and from then on, until a run gets
    // through without a failure.
    void sweep(const Mode& mode) {
        for (const Kind kind : {Kind::Once, Kind::FromThenOn}) {
            int nth = 1;
            for (;; ++nth) {
                ASSERT_LT(nth, kGiveUpAfter);
                SweepRun run(path(QStringLiteral("%1-%2-%3")
                                      .arg(QLatin1String(mode.name))
                                      .arg(static_cast<int>(kind))
                                      .arg(nth)),
                             mode.zip);
                mode.prepare(run);
                const auto outcome = run.run(nth, kind);
                SCOPED_TRACE(describe(kind, nth, outcome, run));
                run.expectSourcesUntouched();
                const bool allNew = mode.check(run);
                if (!allNew) {
                    EXPECT_NE(run.summary.status, kComplete);
                }
                if (outcome.failed == 0) {
                    EXPECT_TRUE(allNew);
                    EXPECT_EQ(run.summary.status, kComplete);
                    break;
                }
                // Nothing the failure left behind stands in the way of the next run.
                EXPECT_EQ(run.runAgain().status, kComplete) << run.log().toStdString();
                mode.checkNextRun(run);
            }
            EXPECT_GT(nth, 10) << "the run made too few file-system calls to be seen failing";
        }
    }
};

namespace {
// A per-file entry's outcome: its new copy at newName with the line that says so, or no new
// copy and a report of the entry.
bool checkNewCopy(SweepRun& run, const Entry& entry, const QString& newName) {
    const bool saved = run.logged(savedLine(entry.name));
    if (QFile::exists(run.dest(newName)) && readFile(run.dest(newName)) == entry.current) {
        EXPECT_FALSE(run.notBackedUp(entry.name)) << qPrintable(entry.name);
        EXPECT_TRUE(saved || run.reported()) << qPrintable(entry.name);
        return true;
    }
    EXPECT_FALSE(saved) << qPrintable(entry.name);
    EXPECT_TRUE(run.notBackedUp(entry.name) || run.reported()) << qPrintable(entry.name);
    return false;
}

QString overwrittenName(const Entry& entry) {
    return entry.name + " Backup." + entry.name.section('.', -1);
}
QString stampedName(const Entry& entry, int number = 1) {
    return BackupFileName(entry.name, true, StampForm::DateAndTime, kNow, kEnglish, number);
}
} // namespace

// The backup is the earlier copy or the new one, whole, never anything else.
TEST_F(IoErrorSweepTest, PerFileRun) {
    QStringList finals;
    for (const Entry& entry : kEntries)
        finals << overwrittenName(entry);
    sweep({"copy", false,
           [&](SweepRun& run) {
               for (qsizetype i = 0; i < kEntries.size(); ++i)
                   writeFile(run.dest(finals[i]), kEntries[i].earlier);
           },
           [&](SweepRun& run) {
               run.expectOnlyFinalNames(finals);
               bool allNew = true;
               for (qsizetype i = 0; i < kEntries.size(); ++i) {
                   const QByteArray backup = readFile(run.dest(finals[i]));
                   EXPECT_TRUE(backup == kEntries[i].earlier || backup == kEntries[i].current)
                       << qPrintable(kEntries[i].name);
                   allNew = checkNewCopy(run, kEntries[i], finals[i]) && allNew;
               }
               return allNew;
           },
           [&](SweepRun& run) {
               for (qsizetype i = 0; i < kEntries.size(); ++i)
                   EXPECT_EQ(readFile(run.dest(finals[i])), kEntries[i].current);
           }});
}

// Every stamped name is taken by an earlier run's copy: whatever fails, that copy stays whole,
// and a new copy has a numbered name.
TEST_F(IoErrorSweepTest, PerFileRunUnderTakenStampedNames) {
    QStringList taken;
    QStringList numbered;
    for (const Entry& entry : kEntries) {
        taken << stampedName(entry);
        numbered << stampedName(entry, 2);
    }
    const auto earlierCopiesStay = [&](SweepRun& run) {
        for (qsizetype i = 0; i < kEntries.size(); ++i)
            EXPECT_EQ(readFile(run.dest(taken[i])), kEntries[i].earlier)
                << qPrintable(kEntries[i].name);
    };
    sweep({"stamped", false,
           [&](SweepRun& run) {
               run.stampEachRun();
               for (qsizetype i = 0; i < kEntries.size(); ++i)
                   writeFile(run.dest(taken[i]), kEntries[i].earlier);
           },
           [&](SweepRun& run) {
               run.expectOnlyFinalNames(taken + numbered);
               earlierCopiesStay(run);
               bool allNew = true;
               for (qsizetype i = 0; i < kEntries.size(); ++i)
                   allNew = checkNewCopy(run, kEntries[i], numbered[i]) && allNew;
               return allNew;
           },
           earlierCopiesStay});
}

// With a limit of one copy, over earlier copies and names only like them: nothing but an
// entry's earlier copies is ever removed, and those only once its new copy is in place, each
// removal and each copy left behind in the history log.
TEST_F(IoErrorSweepTest, PerFileRunWithLimits) {
    const auto earlierName = [](const Entry& entry, int hoursAgo) {
        return BackupFileName(entry.name, true, StampForm::DateAndTime,
                              kNow.addSecs(-hoursAgo * 3600), kEnglish);
    };
    const QStringList others = {"notes.txt Backup.txt", "notes.txt Backup old.txt",
                                "other.txt Date Dec 1 2026 Time 01 05 09 PM.txt"};
    QStringList finals = others;
    for (const Entry& entry : kEntries)
        finals << stampedName(entry) << stampedName(entry, 2) << earlierName(entry, 1)
               << earlierName(entry, 2);
    const auto othersStay = [&](SweepRun& run) {
        for (const QString& name : others)
            EXPECT_EQ(readFile(run.dest(name)), "not a copy") << qPrintable(name);
    };
    sweep({"limits", false,
           [&](SweepRun& run) {
               run.stampEachRun();
               run.limitCopies({1, 0});
               for (const Entry& entry : kEntries) {
                   writeFile(run.dest(earlierName(entry, 1)), entry.earlier);
                   writeFile(run.dest(earlierName(entry, 2)), entry.earlier);
               }
               for (const QString& name : others)
                   writeFile(run.dest(name), "not a copy");
           },
           [&](SweepRun& run) {
               run.expectOnlyFinalNames(finals);
               othersStay(run);
               bool allNew = true;
               for (const Entry& entry : kEntries) {
                   const bool made = checkNewCopy(run, entry, stampedName(entry));
                   allNew = made && allNew;
                   for (const int hoursAgo : {1, 2}) {
                       const QString earlier = earlierName(entry, hoursAgo);
                       const bool deleted = run.loggedStart(earlier + " was deleted at ");
                       if (!QFile::exists(run.dest(earlier))) {
                           EXPECT_TRUE(made) << qPrintable(earlier);
                           EXPECT_TRUE(deleted || run.reported()) << qPrintable(earlier);
                           continue;
                       }
                       EXPECT_EQ(readFile(run.dest(earlier)), entry.earlier);
                       EXPECT_FALSE(deleted) << qPrintable(earlier);
                       if (made) {
                           EXPECT_TRUE(run.loggedStart(earlier + " was not deleted at ") ||
                                       run.loggedStart("Copies in ") || run.reported())
                               << qPrintable(earlier);
                       }
                   }
               }
               return allNew;
           },
           [&](SweepRun& run) {
               othersStay(run);
               for (const Entry& entry : kEntries) {
                   const QStringList copies = run.destinationNames().filter(entry.name + " Date ");
                   EXPECT_EQ(copies.size(), 1) << copies.join(", ").toStdString();
               }
           }});
}

// A made archive holds each entry's current content or, when the entry is reported, its earlier
// member; a file taken off the list has left it.
TEST_F(IoErrorSweepTest, ZipRun) {
    // The earlier archive, from the earlier contents and a list with one more file.
    QByteArray earlierArchive;
    const QString offTheList = "old.txt";
    {
        SweepRun first(path("earlier"), true);
        for (const Entry& entry : kEntries)
            writeFile(path("earlier/src/" + entry.name), entry.earlier);
        first.addEntry(offTheList, "taken off the list");
        ASSERT_EQ(first.run(kGiveUpAfter, Kind::Once).failed, 0);
        ASSERT_EQ(first.summary.status, kComplete) << first.log().toStdString();
        earlierArchive = readFile(first.dest("Backup.zip"));
        ASSERT_FALSE(earlierArchive.isEmpty());
    }
    sweep({"zip", true, [&](SweepRun& run) { writeFile(run.dest("Backup.zip"), earlierArchive); },
           [&](SweepRun& run) {
               run.expectOnlyFinalNames({"Backup.zip"});
               const QString archive = run.dest("Backup.zip");
               if (readFile(archive) == earlierArchive) {
                   // A temporary folder that cannot be looked at holds no log either: the status
                   // says it.
                   EXPECT_TRUE(run.loggedStart("Backup.zip was not created at ") ||
                               run.reported() ||
                               run.summary.status.startsWith("Zip backup not made: "));
                   return false;
               }
               EXPECT_EQ(exitCodeOf("7za", {"t", archive}), 0);
               EXPECT_FALSE(run.loggedStart("Backup.zip was not created at "));
               EXPECT_TRUE(packed(archive, offTheList).isEmpty());
               for (const Entry& entry : kEntries) {
                   const QByteArray content = packed(archive, entry.name);
                   if (content != entry.current) {
                       EXPECT_EQ(content, entry.earlier) << qPrintable(entry.name);
                       EXPECT_TRUE(run.notBackedUp(entry.name) || run.reported())
                           << qPrintable(entry.name);
                   }
               }
               return true;
           },
           [&](SweepRun& run) {
               const QString archive = run.dest("Backup.zip");
               for (const Entry& entry : kEntries)
                   EXPECT_EQ(packed(archive, entry.name), entry.current);
               EXPECT_TRUE(packed(archive, offTheList).isEmpty());
           }});
}
