/*
 * Tests restoring a listed backup version, either as a new copy or over the original file. The
 * fixture creates one source file with current content and time, and one dated copy of older
 * content in the destination folder. Each test lists versions with FindVersions and passes a
 * chosen version to RestoreAsCopy or RestoreOverOriginal. The checks cover the path written,
 * content, modification time, the version kept before overwriting, and history lines. They also
 * cover problem texts for faults, damaged archives and a full disk, and require that no temporary
 * or half-written file is left behind.
 */
#include "backup/restore.h"
#include "backup/temporary_files.h"
#include "backup_test_support.h"
#include "core/platform.h"
#include "support/failing_file_system.h"
#include "support/unwritable_folder.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {
// 09:01:07.25 on 3 November 2026, local time: an old version's content time.
const QDateTime kOld(QDate(2026, 11, 3), QTime(9, 1, 7, 250));
// The original's own time: a restore over the original must carry it onto the version it keeps,
// while the restored file takes kOld.
const QDateTime kCurrent(QDate(2026, 12, 6), QTime(18, 30, 0));

// Setting a file time needs an open file, hence ReadWrite; a failed ASSERT here only leaves this
// helper, and the calling test goes on with the failure recorded.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// kOld carries 250 ms, so the EXPECT_EQ checks against it pass only when a restore keeps the time
// to the millisecond.
QDateTime modifiedOf(const QString& path) {
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Every file below folder, temporary ones included, by path from folder.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted so the result compares with a fixed QStringList regardless of the iterator's order.
    files.sort();
    return files;
}
} // namespace

// Every test starts with src/report.doc holding "today's work" at kCurrent and one older copy in
// dest holding "the old text" at kOld.
class RestoreTest : public BackupTest {
protected:
    void SetUp() override {
        m_options = options();
        m_original = source("report.doc", "today's work");
        setModified(m_original, kCurrent);
        m_options.entries = {m_original};
        // The stamp in this name, 09 01 07 AM on Nov 3 2026, matches kOld to the second; the
        // restored copy's name in AsCopy is built from it as 2026-11-03 09-01-07.
        const QString old = path("dest/report.doc Date Nov 3 2026 Time 09 01 07 AM.doc");
        writeFile(old, "the old text");
        setModified(old, kOld);
    }

    // Lists afresh on every call, so a version kept by a restore shows up in the next call.
    VersionList versions() const { return FindVersions(m_original, m_options); }

    // The listed version whose copy or archive has this file name.
    BackupVersion versionNamed(const QString& name) const {
        // Returns the first match; with none, ADD_FAILURE records a non-fatal failure and a
        // default BackupVersion is returned so the test can go on.
        for (const BackupVersion& version : versions().versions) {
            if (FileNameOf(version.path) == name)
                return version;
        }
        ADD_FAILURE() << "no version " << name.toStdString();
        return {};
    }

    BackupVersion oldVersion() const {
        return versionNamed("report.doc Date Nov 3 2026 Time 09 01 07 AM.doc");
    }

    BackupOptions m_options;
    QString m_original;
};

// A copy beside the original, named by the version's time, numbered when taken, with the
// version's content and time; or at a path of the person's choice, never over a file there.
TEST_F(RestoreTest, AsCopy) {
    const BackupVersion version = oldVersion();
    // With no path given, the copy goes beside the original in src, under a name built from the
    // version's time and the original's extension.
    RestoreOutcome outcome = RestoreAsCopy(version, m_original, m_options);
    const QString restored = path("src/report (restored 2026-11-03 09-01-07).doc");
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.written, restored);
    EXPECT_EQ(readFile(restored), "the old text");
    EXPECT_EQ(modifiedOf(restored), kOld);
    EXPECT_EQ(readFile(m_original), "today's work");

    // The same restore again finds the first name taken, so " (2)" goes before the extension.
    outcome = RestoreAsCopy(version, m_original, m_options);
    EXPECT_EQ(outcome.written, path("src/report (restored 2026-11-03 09-01-07) (2).doc"));
    EXPECT_EQ(historyLines(),
              (QStringList{"report (restored 2026-11-03 09-01-07).doc was restored from "
                           "report.doc Date Nov 3 2026 Time 09 01 07 AM.doc at " +
                               kNowText,
                           "report (restored 2026-11-03 09-01-07) (2).doc was restored from "
                           "report.doc Date Nov 3 2026 Time 09 01 07 AM.doc at " +
                               kNowText}));

    const QString chosen = path("elsewhere.doc");
    // A chosen path is written exactly as given, without the restored stamp.
    outcome = RestoreAsCopy(version, m_original, m_options, chosen);
    EXPECT_EQ(outcome.written, chosen);
    EXPECT_EQ(readFile(chosen), "the old text");
    writeFile(chosen, "keep me");
    // Now the chosen path holds other content: the restore must refuse, leave written empty and
    // keep "keep me".
    outcome = RestoreAsCopy(version, m_original, m_options, chosen);
    EXPECT_EQ(outcome.written, "");
    EXPECT_EQ(outcome.problem, chosen + " exists already");
    EXPECT_EQ(readFile(chosen), "keep me");

    // "README (restored " is 17 characters; a name without an extension gets the stamp at its end.
    EXPECT_EQ(RestoredCopyName("README", 0, 3).left(17), "README (restored ");
    // A leading dot is not taken as an extension: the whole name comes before the stamp.
    EXPECT_TRUE(RestoredCopyName(".profile", 0).startsWith(".profile (restored "));
    // Only the last suffix of "a.tar.gz" follows the closing bracket.
    EXPECT_TRUE(RestoredCopyName("a.tar.gz", 0).endsWith(").gz"));
}

// Over the original: its content is kept first as a new version that the same list then shows,
// so the restore can be undone; content that a version holds already is not kept twice.
TEST_F(RestoreTest, OverTheOriginalKeepsTheCurrentContentFirst) {
    const VersionList before = versions();
    // The restore gets the list taken before it, to tell whether the current content is already
    // held by a version.
    RestoreOutcome outcome =
        RestoreOverOriginal(oldVersion(), m_original, before.versions, m_options);
    const QString kept = path("dest/report.doc Date Dec 7 2026 Time 01 05 09 PM.doc");
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.written, m_original);
    // kept names the new version holding the pre-restore content; its stamp differs from kCurrent,
    // yet its file time must be kCurrent.
    EXPECT_EQ(outcome.kept, kept);
    EXPECT_EQ(readFile(m_original), "the old text");
    EXPECT_EQ(modifiedOf(m_original), kOld);
    EXPECT_EQ(readFile(kept), "today's work");
    EXPECT_EQ(modifiedOf(kept), kCurrent);
    // The saved line comes before the restored line: the current content is kept before the
    // original is overwritten.
    EXPECT_EQ(historyLines(),
              (QStringList{"report.doc Date Dec 7 2026 Time 01 05 09 PM.doc was backup saved at " +
                               kNowText,
                           "report.doc was restored from report.doc Date Nov 3 2026 Time 09 01 "
                           "07 AM.doc at " +
                               kNowText}));

    // Undone from the same list: the content now is a version's, so nothing more is kept.
    const VersionList after = versions();
    ASSERT_EQ(after.versions.size(), 2);
    EXPECT_EQ(after.versions.at(0).path, kept);
    // Restoring the kept version: the current content ("the old text") equals a listed version, so
    // kept stays empty and the list stays at two.
    outcome = RestoreOverOriginal(after.versions.at(0), m_original, after.versions, m_options);
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.kept, "");
    EXPECT_EQ(readFile(m_original), "today's work");
    EXPECT_EQ(versions().versions.size(), 2);
    // Only the original remains in src, so nothing temporary is left there.
    EXPECT_EQ(filesBelow(path("src")), QStringList{"report.doc"});
}

// A member of a real archive is unpacked in a folder of the restore's own and written as a
// copy would be; names that a command line could misread stay what they are.
TEST_F(RestoreTest, ArchiveMembers) {
    // Each file name and the member name expected for it in the archive; the leading blank and the
    // tab become underscores, while the leading dash and inner blanks are kept.
    struct Case {
        QString fileName;
        QString member;
    };
    const QList<Case> cases = {
        {"-leading dash.txt", "-leading dash.txt"},
        {" blank and tab\t.txt", "_blank and tab_.txt"},
        {"plain.txt", "plain.txt"},
    };
    // Zip mode with these three files only, each at kOld, so one SaveAll puts them in one archive.
    m_options.zipMode = true;
    m_options.entries.clear();
    for (const Case& c : cases) {
        const QString file = source(c.fileName, c.fileName.toUtf8());
        setModified(file, kOld);
        m_options.entries.append(file);
    }
    RecordingObserver observer;
    ASSERT_EQ(SaveAll(m_options, observer).problems, 0);
    for (const Case& c : cases) {
        const QString file = path("src/" + c.fileName);
        // Changing the file gives the restore content to keep, read back through outcome.kept.
        writeFile(file, "changed");
        const VersionList list = FindVersions(file, m_options);
        ASSERT_EQ(list.versions.size(), 1) << c.fileName.toStdString();
        const BackupVersion& member = list.versions.at(0);
        EXPECT_EQ(member.member, c.member);
        const RestoreOutcome outcome = RestoreOverOriginal(member, file, list.versions, m_options);
        EXPECT_EQ(outcome.problem, "") << c.fileName.toStdString();
        // source wrote each file's own name as its content, so the restored bytes must equal the
        // name.
        EXPECT_EQ(readFile(file), c.fileName.toUtf8());
        EXPECT_EQ(modifiedOf(file), kOld);
        EXPECT_EQ(readFile(outcome.kept), "changed");
    }
    // The restore's unpacking folders under temp (restore-*) must all be gone afterwards.
    EXPECT_EQ(QDir(path("temp")).entryList({"restore-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// Each fault is said in plain words, and nothing is written or replaced.
TEST_F(RestoreTest, Faults) {
    // The list is taken before any fault, so each restore sees a version that changed after
    // listing.
    const VersionList list = versions();
    const BackupVersion version = oldVersion();
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> after;
        QString problem;
    };
    const QString backup = version.path;
    // Each case's before breaks one thing and its after undoes it, so the next case starts from
    // the fixture's state.
    const QList<Case> cases = {
        {"version deleted", [&] { QFile::rename(backup, backup + ".away"); },
         [&] { QFile::rename(backup + ".away", backup); },
         "the backup " + backup + " no longer exists"},
        {"version changed", [&] { writeFile(backup, "the old text, edited"); },
         [&] {
             // The content and kOld are both put back, since a changed time alone could count as a
             // changed version.
             writeFile(backup, "the old text");
             setModified(backup, kOld);
         },
         "the backup " + backup + " changed since it was listed"},
        {"version replaced by a link",
         [&] {
             QFile::rename(backup, backup + ".away");
             // A symbolic link to the same regular file must still be refused.
             QFile::link(backup + ".away", backup);
         },
         [&] {
             QFile::remove(backup);
             QFile::rename(backup + ".away", backup);
         },
         "the backup " + backup + " is not a regular file"},
        {"original's folder gone", [&] { QDir().rename(path("src"), path("src.away")); },
         [&] { QDir().rename(path("src.away"), path("src")); },
         "the folder " + path("src/") + " does not exist"},
    };
    for (const Case& c : cases) {
        // Both kinds of restore run under the same fault before it is undone.
        c.before();
        const RestoreOutcome copy = RestoreAsCopy(version, m_original, m_options);
        const RestoreOutcome over =
            RestoreOverOriginal(version, m_original, list.versions, m_options);
        c.after();
        EXPECT_EQ(copy.problem, c.problem) << c.what;
        EXPECT_EQ(over.problem, c.problem) << c.what;
        // The concatenation is empty only when all three paths are empty.
        EXPECT_EQ(copy.written + over.written + over.kept, "") << c.what;
        EXPECT_EQ(filesBelow(path("src")), QStringList{"report.doc"}) << c.what;
        EXPECT_EQ(readFile(m_original), "today's work") << c.what;
    }
    // No case may leave a kept version in dest.
    EXPECT_EQ(filesBelow(path("dest")), QStringList{FileNameOf(backup)});

    // A folder in the original's place is never replaced.
    const QString folder = path("src/folder.doc");
    QDir().mkpath(folder);
    EXPECT_EQ(RestoreOverOriginal(version, folder, list.versions, m_options).problem,
              folder + " is not a regular file");
    QDir().rmdir(folder);

    // Refused as root too: by the permissions, or by the immutable flag.
    const QStringList refusals = {SystemErrorText(EACCES), SystemErrorText(EPERM),
                                  SystemErrorText(EROFS)};
    {
        UnwritableFolder unwritable(path("src"));
        // made() is false where the folder cannot be made unwritable; the check is then skipped.
        if (unwritable.made()) {
            const RestoreOutcome outcome = RestoreAsCopy(version, m_original, m_options);
            EXPECT_TRUE(refusals.contains(outcome.problem)) << outcome.problem.toStdString();
        }
    }
    // The current content cannot be kept: nothing is restored.
    {
        UnwritableFolder unwritable(path("dest"));
        if (unwritable.made()) {
            const RestoreOutcome outcome =
                RestoreOverOriginal(version, m_original, list.versions, m_options);
            // The problem is this prefix followed by exactly one of the system texts above.
            const QString start = "the current content of " + m_original + " could not be kept: ";
            EXPECT_TRUE(outcome.problem.startsWith(start) &&
                        refusals.contains(outcome.problem.mid(start.size())))
                << outcome.problem.toStdString();
            // Keeping fails before anything is overwritten, so the original is untouched.
            EXPECT_EQ(readFile(m_original), "today's work");
        }
    }
    EXPECT_EQ(filesBelow(path("src")), QStringList{"report.doc"});
}

// A damaged archive: the archiver's words, and nothing written.
TEST_F(RestoreTest, DamagedArchive) {
    m_options.zipMode = true;
    // 65536 bytes of patterned content give the archive enough data for the damage below to fall
    // inside it.
    writeFile(m_original, patterned(64 * 1024, 3));
    RecordingObserver observer;
    ASSERT_EQ(SaveAll(m_options, observer).problems, 0);
    const VersionList list = versions();
    BackupVersion member;
    // The last archive member in the list is taken; the ASSERT below fails if none was found.
    for (const BackupVersion& version : list.versions) {
        if (version.kind == VersionKind::ArchiveMember)
            member = version;
    }
    ASSERT_EQ(member.member, "report.doc");
    QFile archive(member.path);
    ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
    // Overwriting 100 bytes from offset 1000 with 'x' damages the archive written by SaveAll.
    ASSERT_TRUE(archive.seek(1000));
    archive.write(QByteArray(100, 'x'));
    archive.close();
    const RestoreOutcome outcome = RestoreAsCopy(member, m_original, m_options);
    EXPECT_TRUE(
        outcome.problem.startsWith("report.doc could not be unpacked from " + member.path + ": "))
        << outcome.problem.toStdString();
    EXPECT_GT(outcome.problem.size(), 60) << "the archiver's words follow";
    EXPECT_EQ(filesBelow(path("src")), QStringList{"report.doc"});
    EXPECT_EQ(QDir(path("temp")).entryList({"restore-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// The disk full at each call of a restore over the original in turn: the original is either as
// it was or the version, whole; the person is told when it was not restored; nothing
// half-written stays.
TEST_F(RestoreTest, FullDiskAtEveryStep) {
    const VersionList list = versions();
    const BackupVersion version = oldVersion();
    // The nth file-system call fails once with ENOSPC; the loop ends at the first nth that no call
    // reaches, and 500 bounds it.
    for (int nth = 1;; ++nth) {
        ASSERT_LT(nth, 500);
        FailingFileSystem::arm(nth, FailingFileSystem::Kind::Once, ENOSPC);
        const RestoreOutcome outcome =
            RestoreOverOriginal(version, m_original, list.versions, m_options);
        const FailingFileSystem::Outcome failing = FailingFileSystem::disarm();
        const QByteArray content = readFile(m_original);
        // No call failed: the restore ran to its end unfaulted and must have succeeded.
        if (failing.failed == 0) {
            EXPECT_EQ(outcome.problem, "");
            EXPECT_EQ(content, "the old text");
            break;
        }
        const std::string where = std::to_string(nth) + " " + failing.firstFailed.toStdString();
        // A fault the restore got past must still leave the version restored; a reported one must
        // leave the original as it was and nothing written.
        if (outcome.problem.isEmpty()) {
            EXPECT_EQ(content, "the old text") << where;
        } else {
            EXPECT_EQ(content, "today's work") << where;
            EXPECT_EQ(outcome.written, "") << where;
        }
        // No file with a temporary name may stay in src or dest after any step.
        for (const QString folder : {"src", "dest"}) {
            for (const QString& name : filesBelow(path(folder)))
                EXPECT_FALSE(IsTemporaryName(name)) << where << " " << name.toStdString();
        }
        // Back to the start for the next step.
        writeFile(m_original, "today's work");
        setModified(m_original, kCurrent);
        for (const QString& name : filesBelow(path("dest"))) {
            if (name != FileNameOf(version.path))
                QFile::remove(path("dest/" + name));
        }
        QFile::remove(path("temp/Tallowick.txt"));
    }
}
