#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The member names of the zip archive at path, read from its central directory, in the
// archive's order: far quicker than asking the archiver for a listing. Empty (no value) where
// this reader cannot tell them exactly, and the archiver must be asked: not a plain zip file
// (unreadable, damaged, split or ZIP64), or a name the archiver might read otherwise (not
// marked as UTF-8 yet not ASCII, holding a path separator, or a folder's).
std::optional<QStringList> ReadZipMemberNames(const QString& path);

struct ZipMember {
    QString name;
    qint64 size = 0;     // unpacked, in bytes
    qint64 modified = 0; // nanoseconds since the epoch
};

// The members with their sizes and modification times, where ReadZipMemberNames reads their
// names and no size needs ZIP64.
std::optional<QList<ZipMember>> ReadZipMembers(const QString& path);
