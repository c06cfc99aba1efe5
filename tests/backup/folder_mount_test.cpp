/*
 * Tests how a backup folder's mount is judged and recorded. BackupFolderAbsent decides from a
 * stored record, the folder and its current FolderMount whether the folder is absent. MountRecord
 * turns a mount into the record to keep, and MountOf classifies real paths. RemovedDriveTest
 * mounts a LoopDrive at the backup folder and runs SaveAll once to get a record, then takes the
 * drive out; from then on runs must write nothing and report the folder as absent until the drive
 * is plugged back in. A run with no matching record, or one that writes beside each file, goes on
 * as before.
 */
#include "backup/folder_mount.h"
#include "backup_test_support.h"
#include "support/loop_drive.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {
// Hidden and system entries are listed too, sorted by name, so before-and-after comparisons see
// every leftover file; a folder that does not exist gives an empty list, which the no-folder pass
// relies on.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

TEST(FolderMountRule, OnlyAFolderKnownAsADriveCanBeAbsent) {
    struct Case {
        const char* record;
        const char* folder;
        FolderMount now;
        bool absent;
    };
    // Absent only when the record names the same folder once the path is cleaned (trailing slash,
    // doubled slash and "." ignored) and the folder is now Missing or on its parent's file system;
    // Unknown stays false.
    const Case cases[] = {
        {"", "/media/drive", FolderMount::Missing, false}, // no run has reached it yet
        {"", "/media/drive", FolderMount::ParentFileSystem, false},
        {"/media/other", "/media/drive", FolderMount::Missing, false}, // another folder's record
        {"/media/drive", "/media/drive/", FolderMount::OwnFileSystem, false},
        {"/media/drive", "/media/drive/", FolderMount::Unknown, false}, // the run says why
        {"/media/drive", "/media/drive/", FolderMount::ParentFileSystem, true},
        {"/media/drive", "/media/drive", FolderMount::Missing, true},
        {"/media/drive", "/media//drive/./", FolderMount::Missing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2 / %3")
                         .arg(c.record, c.folder)
                         .arg(static_cast<int>(c.now))
                         .toStdString());
        EXPECT_EQ(BackupFolderAbsent(c.folder, c.record, c.now), c.absent);
    }
    // A drive's record drops the trailing slash, and a plain folder's record is empty.
    EXPECT_EQ(MountRecord("/media/drive/", FolderMount::OwnFileSystem), "/media/drive");
    EXPECT_EQ(MountRecord("/home/me/backups", FolderMount::ParentFileSystem), "");
}

class FolderMountTest : public BackupTest {};

TEST_F(FolderMountTest, MountOfPlainPaths) {
    QDir().mkpath(path("plain"));
    writeFile(path("a file"), "x");
    const struct {
        QString folder;
        FolderMount mount;
    } cases[] = {
        {"/", FolderMount::OwnFileSystem},
        {path("plain"), FolderMount::ParentFileSystem},
        {path("plain/"), FolderMount::ParentFileSystem},
        {path("gone"), FolderMount::Missing},
        {path("a file/under"), FolderMount::Missing},
        {path("a file"), FolderMount::Unknown},
        {"", FolderMount::Missing},
    };
    // "/" is its own file system; a path under a file is Missing while the file itself is Unknown;
    // an empty folder counts as Missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(MountOf(c.folder), c.mount);
    }
}

// The backup folder is a drive's mount point, and the drive is taken out between runs.
class RemovedDriveTest : public BackupTest {
protected:
    void SetUp() override {
        m_drive.emplace(mountPoint(), path("drive.img"));
        // When no drive can be made, every test of this fixture is skipped with the reason
        // LoopDrive gives.
        if (!m_drive->made())
            GTEST_SKIP() << LoopDrive::whyNot() << "; the removed-drive cases are not run";
    }
    void TearDown() override { m_drive.reset(); }

    QString mountPoint() const { return path("drive"); }
    BackupOptions driveOptions(bool zip) {
        BackupOptions o = options();
        o.zipMode = zip;
        // The trailing slash lets the run check that the record is kept without it, since it is
        // compared with mountPoint().
        o.destinationFolder = mountPoint() + "/";
        o.entries = {source("notes.txt", "notes")};
        return o;
    }
    // Zip mode writes one archive; per-file mode puts " Backup" before the source's extension.
    QString backupName(bool zip) const { return zip ? "Backup.zip" : "notes.txt Backup.txt"; }

    std::optional<LoopDrive> m_drive;
};

TEST_F(RemovedDriveTest, NothingIsWrittenWhileTheDriveIsOutAndTheRunGoesOnWhenItIsBack) {
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zip" : "per file");
        BackupOptions o = driveOptions(zip);
        RecordingObserver first;
        const RunSummary reached = SaveAll(o, first);
        ASSERT_EQ(reached.status, kComplete);
        ASSERT_TRUE(reached.mountRecord.has_value());
        EXPECT_EQ(*reached.mountRecord, mountPoint());
        EXPECT_EQ(MountOf(o.destinationFolder), FolderMount::OwnFileSystem);
        // Only with the record fed back does a later run treat the emptied mount point as an
        // absent drive.
        o.mountRecord = *reached.mountRecord;

        m_drive->takeOut();
        ASSERT_EQ(MountOf(o.destinationFolder), FolderMount::ParentFileSystem);
        const QStringList history = historyLines();
        const QStringList temporary = everythingIn(path("temp"));
        // The bare-folder pass must come first, because the second pass removes the mount point.
        for (const bool folderLeft : {true, false}) {
            SCOPED_TRACE(folderLeft ? "bare mount point" : "no folder at all");
            if (!folderLeft) {
                ASSERT_TRUE(QDir().rmdir(mountPoint()));
            }
            RecordingObserver observer;
            const RunSummary waiting = SaveAll(o, observer);
            // The single problem is the absent folder; nothing reaches the observer, the mount
            // point, the history log or the temporary folder, and no new record is given.
            EXPECT_EQ(waiting.status, "Waiting for the backup folder " + o.destinationFolder);
            EXPECT_EQ(waiting.absentFolder, o.destinationFolder);
            EXPECT_EQ(waiting.problems, 1);
            EXPECT_FALSE(waiting.mountRecord.has_value());
            EXPECT_TRUE(observer.results.isEmpty());
            EXPECT_TRUE(observer.failures.isEmpty());
            EXPECT_EQ(everythingIn(mountPoint()), QStringList());
            EXPECT_EQ(historyLines(), history);
            EXPECT_EQ(everythingIn(path("temp")), temporary);
        }

        // The mount point is made again, since the second pass removed it.
        ASSERT_TRUE(QDir().mkpath(mountPoint()));
        ASSERT_TRUE(m_drive->plugIn());
        RecordingObserver back;
        EXPECT_EQ(SaveAll(o, back).status, kComplete);
        EXPECT_TRUE(everythingIn(mountPoint()).contains(backupName(zip)));
    }
}

TEST_F(RemovedDriveTest, WithoutARecordOfTheDriveTheFolderIsUsedAsBefore) {
    m_drive->takeOut();
    struct Case {
        const char* name;
        QString record;
        DestinationChoice destination;
        QString landsIn;
    };
    // Each case either lacks a matching record or writes beside the source, so the emptied mount
    // point, or the source folder, is written to as an ordinary folder.
    const Case cases[] = {
        {"no run reached it yet", "", DestinationChoice::FixedFolder, mountPoint()},
        {"another folder's record", path("elsewhere"), DestinationChoice::FixedFolder,
         mountPoint()},
        {"beside each file", mountPoint(), DestinationChoice::FileFolder, path("src")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupOptions o = driveOptions(false);
        o.mountRecord = c.record;
        o.destination = c.destination;
        RecordingObserver observer;
        const RunSummary summary = SaveAll(o, observer);
        EXPECT_EQ(summary.status, kComplete);
        EXPECT_TRUE(summary.absentFolder.isEmpty());
        EXPECT_TRUE(QFile::exists(c.landsIn + "/notes.txt Backup.txt"));
        // A plain folder leaves an empty record; a run not beside the fixed folder leaves none.
        EXPECT_EQ(summary.mountRecord, c.destination == DestinationChoice::FixedFolder
                                           ? std::optional<QString>("")
                                           : std::nullopt);
        // Removed so the next case's existence check cannot pass on an old copy.
        QFile::remove(c.landsIn + "/notes.txt Backup.txt");
    }

    // A run that backed up nothing has not shown where the folder lies.
    BackupOptions o = driveOptions(false);
    // A missing source backs nothing up, so the run returns no record.
    o.entries = {path("src/missing.txt")};
    RecordingObserver observer;
    EXPECT_FALSE(SaveAll(o, observer).mountRecord.has_value());
}
