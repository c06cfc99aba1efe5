#include "zip_directory.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

namespace {
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kEntrySignature = 0x02014b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kLongestComment = 0xffff;
constexpr qint64 kEntrySize = 46;
// More than the directory of the most members a plain zip file can hold (65,535) under names
// as long as file names get; a claim past it is no archive of ours, and is not read whole.
constexpr qint64 kLargestDirectory = 64 * 1024 * 1024;
constexpr quint16 kUtf8Flag = 0x0800;
// An extra field that gives the name again, which the archiver would show instead.
constexpr quint16 kUnicodePathField = 0x7075;
constexpr quint16 kNtfsField = 0x000a;
constexpr quint16 kUnixTimeField = 0x5455;
// 1970-01-01 in tenths of microseconds since 1601-01-01.
constexpr quint64 kFileTimeOfEpoch = 116444736000000000ULL;
// A size that the ZIP64 field gives instead.
constexpr quint32 kZip64Size = 0xffffffff;

quint16 read16(const char* at) {
    return qFromLittleEndian<quint16>(at);
}
quint32 read32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}

std::optional<QString> memberName(QByteArrayView bytes, quint16 flags) {
    if (bytes.isEmpty() || bytes.contains('/') || bytes.contains('\\'))
        return std::nullopt;
    if (flags & kUtf8Flag) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString name = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return name;
    }
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return std::nullopt;
    }
    return QString::fromLatin1(bytes);
}

// The data of the extra field with this tag, cut to what the entry holds.
std::optional<QByteArrayView> extraField(QByteArrayView extra, quint16 tag) {
    for (qsizetype at = 0; at + 4 <= extra.size(); at += 4 + read16(extra.data() + at + 2)) {
        if (read16(extra.data() + at) == tag)
            return extra.sliced(at + 4).first(
                std::min<qsizetype>(read16(extra.data() + at + 2), extra.size() - at - 4));
    }
    return std::nullopt;
}

bool holdsUnicodePath(QByteArrayView extra) {
    return extraField(extra, kUnicodePathField).has_value();
}

quint64 read64(const char* at) {
    return qFromLittleEndian<quint64>(at);
}

// A member's modification time in nanoseconds since the epoch: from the NTFS field (tenths of
// microseconds, which the archiver writes), else the Unix one (seconds), else the entry's own
// (local time, two-second steps).
qint64 modifiedOf(const char* entry, QByteArrayView extra) {
    // Four reserved bytes, then attributes: tag 1 with its modification time first.
    const QByteArrayView ntfs = extraField(extra, kNtfsField).value_or(QByteArrayView());
    if (ntfs.size() >= 4 + 4 + 8 && read16(ntfs.data() + 4) == 1 && read16(ntfs.data() + 6) >= 8) {
        const quint64 ticks = read64(ntfs.data() + 8);
        if (ticks >= kFileTimeOfEpoch)
            return qint64(ticks - kFileTimeOfEpoch) * 100;
    }
    // A flags byte, then the modification time when its first bit is set.
    const QByteArrayView unixTime = extraField(extra, kUnixTimeField).value_or(QByteArrayView());
    if (unixTime.size() >= 5 && (unixTime.front() & 1))
        return qint64(qint32(read32(unixTime.data() + 1))) * 1000000000;
    const quint16 time = read16(entry + 12);
    const quint16 date = read16(entry + 14);
    const QDateTime local(QDate(1980 + (date >> 9), (date >> 5) & 15, date & 31),
                          QTime(time >> 11, (time >> 5) & 63, (time & 31) * 2));
    return local.isValid() ? local.toMSecsSinceEpoch() * 1000000 : 0;
}

// Calls take(entry, name, extra) for each member's central directory entry, in the archive's
// order, after reserve(count); false where the directory cannot be read exactly, or take refused
// an entry.
template <typename Reserve, typename Take>
bool readDirectory(const QString& path, Reserve&& reserve, Take&& take) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // The end record is the last thing in the file but for the archive's comment.
    const qint64 tailStart = std::max<qint64>(0, size - kEndSize - kLongestComment);
    if (size < kEndSize || !file.seek(tailStart))
        return false;
    const QByteArray tail = file.read(size - tailStart);
    if (tail.size() != size - tailStart)
        return false;
    // Two records that each reach the end (one inside the other's comment) leave it open which
    // one the archiver takes.
    qint64 end = -1;
    const QByteArrayView signature("PK\x05\x06", 4);
    for (qint64 at = QByteArrayView(tail).lastIndexOf(signature, tail.size() - kEndSize); at >= 0;
         at = at > 0 ? QByteArrayView(tail).lastIndexOf(signature, at - 1) : -1) {
        if (at + kEndSize + read16(tail.constData() + at + 20) != tail.size())
            continue;
        if (end >= 0)
            return false;
        end = at;
    }
    if (end < 0)
        return false;
    const char* record = tail.constData() + end;
    const quint16 disk = read16(record + 4);
    const quint16 directoryDisk = read16(record + 6);
    const quint16 entriesHere = read16(record + 8);
    const quint16 entries = read16(record + 10);
    const quint32 directorySize = read32(record + 12);
    const quint32 directoryStart = read32(record + 16);
    const qint64 endOffset = tailStart + end;
    const bool zip64 =
        end >= kZip64LocatorSize && read32(record - kZip64LocatorSize) == kZip64LocatorSignature;
    // An empty archive is its end record alone: one that claims nothing after bytes of something
    // else (a cut or overwritten directory) is left to the archiver.
    if (zip64 || disk != 0 || directoryDisk != 0 || entriesHere != entries ||
        qint64(directoryStart) + directorySize != endOffset || directorySize > kLargestDirectory ||
        (entries == 0 && directoryStart != 0))
        return false;
    if (!file.seek(directoryStart))
        return false;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qint64(directorySize))
        return false;

    reserve(entries);
    qint64 at = 0;
    for (int i = 0; i < entries; ++i) {
        if (at + kEntrySize > directory.size())
            return false;
        const char* entry = directory.constData() + at;
        if (read32(entry) != kEntrySignature)
            return false;
        const qint64 nameSize = read16(entry + 28);
        const qint64 extraSize = read16(entry + 30);
        const qint64 next = at + kEntrySize + nameSize + extraSize + read16(entry + 32);
        if (next > directory.size() ||
            holdsUnicodePath(QByteArrayView(entry + kEntrySize + nameSize, extraSize)))
            return false;
        std::optional<QString> name =
            memberName(QByteArrayView(entry + kEntrySize, nameSize), read16(entry + 8));
        if (!name || !take(entry, std::move(*name),
                           QByteArrayView(entry + kEntrySize + nameSize, extraSize)))
            return false;
        at = next;
    }
    return at == directory.size();
}
} // namespace

std::optional<QStringList> ReadZipMemberNames(const QString& path) {
    QStringList names;
    if (!readDirectory(
            path, [&](qsizetype count) { names.reserve(count); },
            [&](const char*, QString&& name, QByteArrayView) {
                names.append(std::move(name));
                return true;
            }))
        return std::nullopt;
    return names;
}

std::optional<QList<ZipMember>> ReadZipMembers(const QString& path) {
    QList<ZipMember> members;
    if (!readDirectory(
            path, [&](qsizetype count) { members.reserve(count); },
            [&](const char* entry, QString&& name, QByteArrayView extra) {
                const quint32 size = read32(entry + 24);
                if (size == kZip64Size)
                    return false;
                members.append({std::move(name), size, modifiedOf(entry, extra)});
                return true;
            }))
        return std::nullopt;
    return members;
}
