#include "backup/archiver.h"
#include "backup/zip_directory.h"
#include "backup_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray sevenZip(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start("7za", QStringList{"-sccUTF-8", "-scsUTF-8"} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The member names as the archiver lists them, in its order.
QStringList listedNames(const QString& archive, const QString& folder) {
    QStringList names;
    const QByteArray listing = sevenZip({"l", "-slt", archive}, folder);
    // The archive's own block comes before the line of dashes.
    const QByteArray members = listing.sliced(listing.indexOf("\n----------\n"));
    for (const QByteArray& line : members.split('\n')) {
        if (line.startsWith("Path = "))
            names.append(QString::fromUtf8(line.sliced(7)));
    }
    return names;
}

// The archive with no name marked as UTF-8 any more, in the central directory and the local
// headers: the mark is bit 11 of the flags, at 8 bytes into an entry and 6 into a header.
QByteArray withoutUtf8Marks(QByteArray zip) {
    for (const auto& [signature, flags] :
         {std::pair{QByteArray("PK\x01\x02", 4), 8}, std::pair{QByteArray("PK\x03\x04", 4), 6}}) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1))
            zip[at + flags + 1] = char(zip[at + flags + 1] & ~0x08);
    }
    return zip;
}

class ZipDirectoryTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // An archive made by the real archiver of files with these names.
    QString archiveOf(const QStringList& names) const {
        QDir().mkpath(path("files"));
        for (const QString& name : names)
            write("files/" + name, name.toUtf8());
        sevenZip(QStringList{"a", path("made.zip")} + names, path("files"));
        return path("made.zip");
    }

private:
    QTemporaryDir m_dir;
};
} // namespace

// The names of archives the archiver made are read as the archiver lists them, odd ones too.
TEST_F(ZipDirectoryTest, ReadsTheNamesTheArchiverLists) {
    const QStringList names = {QStringLiteral("a.txt"),
                               QStringLiteral(" leading blank.doc"),
                               QStringLiteral("Grüße, naïve – 日本.txt"),
                               QStringLiteral("c0 \x01\x1f\x7f.txt"),
                               QStringLiteral("c1 \u0085\u009f.txt"),
                               QStringLiteral("no dot")};
    const QString archive = archiveOf(names);
    const std::optional<QStringList> read = ReadZipMemberNames(archive);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, listedNames(archive, path(".")));
    QStringList sorted = *read;
    QStringList expected = names;
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected);
}

// Whatever it cannot read exactly is left to the archiver: no names rather than wrong ones.
TEST_F(ZipDirectoryTest, LeavesToTheArchiverWhatItCannotReadExactly) {
    const QByteArray made = read(QFileInfo(archiveOf({"ü.txt"})).fileName());
    ASSERT_FALSE(made.isEmpty());
    QByteArray withSlash = made;
    withSlash.replace(QByteArray("\xc3\xbc.txt"), QByteArray("a/.txt"));
    const qsizetype end = made.size() - 22;
    // The real end record's comment holds a directory of another member, with its end record.
    const QByteArray ghost = zipDirectoryEntry("ghost.txt");
    const QByteArray comment = ghost + zipEndRecord(1, ghost.size(), end + 22);
    const QByteArray commented = made.first(end + 20) + zipField(comment.size(), 2) + comment;

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not a zip", QByteArray(4096, 'x')},
        {"cut short", made.first(made.size() - 5)},
        {"the end record's offsets past the file",
         made.first(made.size() - 22) + QByteArray::fromHex("504b0506000000000100"
                                                            "0100ffffff00ffffff000000")},
        {"a name not marked as UTF-8 that is not ASCII", withoutUtf8Marks(made)},
        {"a name with a path separator", withSlash},
        // As an empty archive's end record, but after other bytes.
        {"an end record that claims an empty directory", made.first(end) + zipEndRecord(0, 0, end)},
        {"a second end record inside the comment", commented},
    };
    for (const auto& c : cases) {
        write("case.zip", c.bytes);
        EXPECT_FALSE(ReadZipMemberNames(path("case.zip")).has_value()) << c.what;
    }
    EXPECT_FALSE(ReadZipMemberNames(path("missing.zip")).has_value());
}

// A directory larger than any archive of the program's needs (here of names 64 KiB long) is
// not read whole; the archiver is asked.
TEST_F(ZipDirectoryTest, LeavesAnOverlargeDirectoryToTheArchiver) {
    const QByteArray entry = zipDirectoryEntry(QByteArray(0xffff, 'n'));
    const int entries = 1100;
    const qint64 directory = qint64(entries) * entry.size();
    ASSERT_GT(directory, 64 * 1024 * 1024);
    QFile file(path("large.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < entries; ++i)
        ASSERT_EQ(file.write(entry), entry.size());
    ASSERT_EQ(file.write(zipEndRecord(entries, directory, 0)), 22);
    file.close();
    EXPECT_FALSE(ReadZipMemberNames(path("large.zip")).has_value());
}

// An archive the reader leaves alone is listed by the archiver, its listing read as it comes
// through the pipe in pieces.
TEST_F(ZipDirectoryTest, WhatTheReaderLeavesIsListedByTheArchiver) {
    QStringList names = {QStringLiteral("ü.txt")};
    for (int i = 0; i < 1500; ++i)
        names.append(QStringLiteral("member %1 %2.txt").arg(i).arg(QString(i % 37, u'x')));
    write("unmarked.zip", withoutUtf8Marks(read(QFileInfo(archiveOf(names)).fileName())));
    ASSERT_FALSE(ReadZipMemberNames(path("unmarked.zip")).has_value());

    const ArchiveListing listing =
        ListArchive(FindArchiver({}), path("unmarked.zip"), [] { return false; });
    ASSERT_EQ(listing.outcome.result, ArchiverOutcome::Result::Success)
        << listing.outcome.reason.toStdString();
    EXPECT_EQ(listing.names, listedNames(path("unmarked.zip"), path(".")));
    QStringList sorted = listing.names;
    sorted.sort();
    names.sort();
    EXPECT_EQ(sorted, names);
}

// Sizes and content times read from the directory are the archiver's own: to the tenth of a
// microsecond where it keeps the time that finely, in two-second steps where it does not; an
// archive the reader leaves alone gets the same from the archiver's listing.
TEST_F(ZipDirectoryTest, SizesAndTimesAgreeWithTheArchiver) {
    const QDateTime time(QDate(2026, 12, 7), QTime(13, 5, 9, 123));
    for (const bool fineTimes : {true, false}) {
        QDir().mkpath(path("timed"));
        const QStringList names = {"ü.txt", "empty", "big.bin"};
        const QList<QByteArray> contents = {"small", "", QByteArray(300000, 'b')};
        for (int i = 0; i < names.size(); ++i) {
            write("timed/" + names.at(i), contents.at(i));
            QFile file(path("timed/" + names.at(i)));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(time.addSecs(i * 61), QFileDevice::FileModificationTime));
        }
        QFile::remove(path("timed.zip"));
        sevenZip(QStringList{"a", fineTimes ? "-mtc=on" : "-mtc=off", path("timed.zip")} + names,
                 path("timed"));
        const std::optional<QList<ZipMember>> members = ReadZipMembers(path("timed.zip"));
        ASSERT_TRUE(members.has_value());
        ASSERT_EQ(members->size(), names.size());
        write("unmarked.zip", withoutUtf8Marks(read("timed.zip")));
        const ArchiveContents listed =
            ListArchiveMembers(FindArchiver({}), path("unmarked.zip"), [] { return false; });
        ASSERT_EQ(listed.outcome.result, ArchiverOutcome::Result::Success);
        ASSERT_EQ(listed.members.size(), names.size());
        // The archiver orders the members its own way.
        const auto byName = [](const QList<ZipMember>& list, const QString& name) {
            for (const ZipMember& member : list) {
                if (member.name == name)
                    return member;
            }
            return ZipMember{};
        };
        for (int i = 0; i < names.size(); ++i) {
            const ZipMember member = byName(*members, names.at(i));
            const ZipMember fromListing = byName(listed.members, names.at(i));
            EXPECT_EQ(member.name, names.at(i));
            EXPECT_EQ(member.size, contents.at(i).size());
            const qint64 expected = time.addSecs(i * 61).toMSecsSinceEpoch() * 1000000;
            if (fineTimes)
                EXPECT_EQ(member.modified, expected) << names.at(i).toStdString();
            else
                EXPECT_LT(std::abs(member.modified - expected), 2000000000LL);
            EXPECT_EQ(fromListing.size, member.size);
            EXPECT_EQ(fromListing.modified, member.modified) << names.at(i).toStdString();
        }
        // Without the archiver nothing is guessed.
        EXPECT_EQ(ListArchiveMembers({}, path("unmarked.zip"), {}).outcome.result,
                  ArchiverOutcome::Result::Failure);
    }
}
