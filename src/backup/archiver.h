#pragma once

#include "zip_directory.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The external archiver: 7za in the program's folder, else 7za, 7z or 7zz on PATH. Empty
// when none is found.
QString FindArchiver(const QString& programFolder);

struct ArchiverOutcome {
    enum class Result {
        Success,
        Warning, // the archive was made but lacks files
        Failure, // no usable archive; nothing may replace an earlier one
        Stopped, // ended on request
    };
    Result result = Result::Failure;
    QString reason; // the archiver's own words (their last few KiB), or why it could not run
};

// Each command runs the archiver as a process of its own, never through a shell, with absolute
// paths only, so no file or folder name can become a switch. It waits for the archiver's end;
// stopRequested is asked now and then and, when true, ends the archiver. List files hold one
// line per file or member name, in UTF-8 (the system's code page on Windows). An archive the
// archiver writes (and its own temporary file) is readable by its owner alone from the start.

// Packs the files named in listFile into archivePath; each replaces the member of its name,
// whichever is newer, and the other members stay. With a base archive, base is read and left
// as it is, and archivePath (which must not exist) is written from it.
ArchiverOutcome AddToArchive(const QString& archiver, const QString& archivePath,
                             const QString& listFile, const std::function<bool()>& stopRequested,
                             const QString& base = {});

// Removes the members named in namesFile from archivePath.
ArchiverOutcome DeleteFromArchive(const QString& archiver, const QString& archivePath,
                                  const QString& namesFile,
                                  const std::function<bool()>& stopRequested);

// Writes the members named in namesFile into folder, under their own names.
ArchiverOutcome ExtractFromArchive(const QString& archiver, const QString& archivePath,
                                   const QString& namesFile, const QString& folder,
                                   const std::function<bool()>& stopRequested);

struct ArchiveListing {
    ArchiverOutcome outcome; // Success only for a readable zip archive
    QStringList names;       // its members, in the archive's order
    // The archiver read the file to its end and found no sound zip archive in it (rather than
    // not running, or being stopped).
    bool unreadable = false;
};

// Reads the member names of the zip archive at archivePath: from its central directory where
// that tells them exactly, else from the archiver's listing.
ArchiveListing ListArchive(const QString& archiver, const QString& archivePath,
                           const std::function<bool()>& stopRequested);

struct ArchiveContents {
    ArchiverOutcome outcome; // Success only for a readable zip archive
    QList<ZipMember> members;
};

// The members of the zip archive at archivePath with their sizes and modification times, read
// as ListArchive reads the names. An empty archiver reads only what the directory tells.
ArchiveContents ListArchiveMembers(const QString& archiver, const QString& archivePath,
                                   const std::function<bool()>& stopRequested);

// A member as a listing describes it: what its extracted file must be to be whole.
struct ArchiveMember {
    QString name;
    qint64 size = -1;
    std::optional<quint32> crc; // CRC-32; none where the listing does not give it
};

// The members the archiver can still make out in an archive it cannot read whole (cut short,
// overwritten in part); no value when it is stopped or cannot be run.
std::optional<QList<ArchiveMember>> ListDamagedArchive(const QString& archiver,
                                                       const QString& archivePath,
                                                       const std::function<bool()>& stopRequested);

// Whether file came out of a damaged archive whole: of member's size and CRC-32 (a folder,
// without a CRC, never is).
bool IsWholeMember(const QString& file, const ArchiveMember& member);

// True when the archiver tested every member of the archive and found errors; false when it
// found none, or was stopped, or could not be run.
bool ArchiverFindsDamaged(const QString& archiver, const QString& archivePath,
                          const std::function<bool()>& stopRequested);
