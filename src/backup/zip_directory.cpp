#include "zip_directory.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

namespace {
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kEntrySignature = 0x02014b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kLongestComment = 0xffff;
constexpr qint64 kEntrySize = 46;
constexpr quint16 kUtf8Flag = 0x0800;
// An extra field that gives the name again, which the archiver would show instead.
constexpr quint16 kUnicodePathField = 0x7075;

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

bool holdsUnicodePath(QByteArrayView extra) {
    for (qsizetype at = 0; at + 4 <= extra.size(); at += 4 + read16(extra.data() + at + 2)) {
        if (read16(extra.data() + at) == kUnicodePathField)
            return true;
    }
    return false;
}
} // namespace

std::optional<QStringList> ReadZipMemberNames(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // The end record is the last thing in the file but for the archive's comment.
    const qint64 tailStart = std::max<qint64>(0, size - kEndSize - kLongestComment);
    if (size < kEndSize || !file.seek(tailStart))
        return std::nullopt;
    const QByteArray tail = file.read(size - tailStart);
    if (tail.size() != size - tailStart)
        return std::nullopt;
    qint64 end = -1;
    for (qint64 at = tail.size() - kEndSize; at >= 0; --at) {
        const char* record = tail.constData() + at;
        if (read32(record) == kEndSignature && at + kEndSize + read16(record + 20) == tail.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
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
    if (zip64 || disk != 0 || directoryDisk != 0 || entriesHere != entries ||
        qint64(directoryStart) + directorySize != endOffset)
        return std::nullopt;
    if (!file.seek(directoryStart))
        return std::nullopt;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qint64(directorySize))
        return std::nullopt;

    QStringList names;
    names.reserve(entries);
    qint64 at = 0;
    for (int i = 0; i < entries; ++i) {
        if (at + kEntrySize > directory.size())
            return std::nullopt;
        const char* entry = directory.constData() + at;
        if (read32(entry) != kEntrySignature)
            return std::nullopt;
        const qint64 nameSize = read16(entry + 28);
        const qint64 extraSize = read16(entry + 30);
        const qint64 next = at + kEntrySize + nameSize + extraSize + read16(entry + 32);
        if (next > directory.size() ||
            holdsUnicodePath(QByteArrayView(entry + kEntrySize + nameSize, extraSize)))
            return std::nullopt;
        std::optional<QString> name =
            memberName(QByteArrayView(entry + kEntrySize, nameSize), read16(entry + 8));
        if (!name)
            return std::nullopt;
        names.append(std::move(*name));
        at = next;
    }
    if (at != directory.size())
        return std::nullopt;
    return names;
}
