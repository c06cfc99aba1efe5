#include "archiver.h"

#include "zip_directory.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <array>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {
constexpr int kStopCheckMsecs = 200;
// The archiver may write without end; only the last words are kept, for the history line.
constexpr qsizetype kKeptMessageBytes = 4096;
// A listing line longer than this is no member's line.
constexpr qsizetype kLongestLine = 64 * 1024;

using LineHandler = std::function<void(QByteArrayView line)>;

// What is kept of the archiver's words: their tail, cut to a few KiB as they arrive.
class MessageTail {
public:
    void append(const QByteArray& bytes) {
        m_bytes += bytes.right(kKeptMessageBytes);
        if (m_bytes.size() > kKeptMessageBytes)
            m_bytes.remove(0, m_bytes.size() - kKeptMessageBytes);
    }
    // On one line.
    QString text() const { return QString::fromLocal8Bit(m_bytes).simplified(); }

private:
    QByteArray m_bytes;
};

// Hands complete lines on as they arrive, without copying those that arrive whole; an
// over-long line is dropped.
class LineSplitter {
public:
    explicit LineSplitter(const LineHandler& handler)
        : m_handler(handler) {}
    void append(QByteArrayView bytes) {
        for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n')) {
            if (m_overLong) {
                m_overLong = false;
            } else if (m_partial.isEmpty()) {
                hand(bytes.first(end));
            } else {
                m_partial += bytes.first(end);
                hand(m_partial);
            }
            m_partial.clear();
            bytes = bytes.sliced(end + 1);
        }
        if (m_overLong)
            return;
        m_partial += bytes;
        if (m_partial.size() > kLongestLine) {
            m_partial.clear();
            m_overLong = true;
        }
    }
    void finish() { append("\n"); }

private:
    void hand(QByteArrayView line) { m_handler(line.endsWith('\r') ? line.chopped(1) : line); }

    const LineHandler& m_handler;
    QByteArray m_partial;
    bool m_overLong = false;
};

// "2026-12-07 13:05:09.1234567", local time, in nanoseconds since the epoch; 0 when unreadable.
qint64 listedTime(QByteArrayView text) {
    const QByteArrayView whole = text.first(std::min<qsizetype>(text.size(), 19));
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(whole), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return 0;
    qint64 fraction = 0;
    qint64 scale = 1000000000;
    if (text.size() > 20 && text.at(19) == '.') {
        for (const char digit : text.sliced(20)) {
            if (digit < '0' || digit > '9' || scale == 1)
                break;
            scale /= 10;
            fraction += (digit - '0') * scale;
        }
    }
    return time.toMSecsSinceEpoch() * 1000000 + fraction;
}

QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// Switches every command takes: no progress display, and list files and output in UTF-8.
QStringList commonSwitches() {
    QStringList switches{QStringLiteral("-bd"), QStringLiteral("-sccUTF-8")};
#ifndef Q_OS_WIN
    switches.append(QStringLiteral("-scsUTF-8"));
#endif
    return switches;
}

// What the archiver creates: files as the umask makes them, or its owner's alone (an archive
// holds the content of files other users may not read).
enum class NewFiles { AsUmask, OwnerOnly };

struct Run {
    ArchiverOutcome outcome;
    bool exited = false; // it ran to its own end (it did not fail to start, crash or get stopped)
};

// Runs the archiver and reads what it writes as it comes, so that no amount of it can fill the
// memory. With onLine, its standard output and error arrive there line by line; else its
// standard output is dropped (progress only, and an unread pipe could stall it).
Run runToEnd(const QString& archiver, const QStringList& arguments,
             const std::function<bool()>& stopRequested, NewFiles newFiles,
             const LineHandler& onLine) {
    using Result = ArchiverOutcome::Result;
    QProcess process;
    process.setProgram(archiver);
    process.setArguments(arguments);
    if (onLine) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setReadChannel(QProcess::StandardError);
    }
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([newFiles] {
#ifdef Q_OS_LINUX
        // An archiver does not outlive a killed run: it would go on writing a file nobody uses.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (newFiles == NewFiles::OwnerOnly)
            ::umask(077);
    });
#else
    Q_UNUSED(newFiles);
#endif
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {{Result::Failure,
                 QStringLiteral("the archiver could not be started: ") + process.errorString()}};
    MessageTail messages;
    LineSplitter lines(onLine);
    const auto take = [&] {
        const QByteArray bytes =
            onLine ? process.readAllStandardOutput() : process.readAllStandardError();
        if (onLine)
            lines.append(bytes);
        messages.append(bytes);
    };
    for (;;) {
        process.waitForReadyRead(kStopCheckMsecs);
        take();
        if (process.state() == QProcess::NotRunning)
            break;
        if (stopRequested && stopRequested()) {
            process.kill();
            process.waitForFinished(-1);
            return {{Result::Stopped, QStringLiteral("the backup was stopped")}};
        }
    }
    take();
    if (onLine)
        lines.finish();
    if (process.exitStatus() == QProcess::CrashExit)
        return {{Result::Failure, QStringLiteral("the archiver ended abnormally")}};
    const QString words = messages.text();
    switch (process.exitCode()) {
    case 0:
        return {{Result::Success, {}}, true};
    case 1:
        return {{Result::Warning, words.isEmpty() ? QStringLiteral("the archiver warned") : words},
                true};
    default:
        return {{Result::Failure,
                 words.isEmpty()
                     ? QStringLiteral("the archiver ended with code %1").arg(process.exitCode())
                     : words},
                true};
    }
}

ArchiverOutcome runArchiver(const QString& archiver, const QStringList& arguments,
                            const std::function<bool()>& stopRequested,
                            NewFiles newFiles = NewFiles::AsUmask) {
    return runToEnd(archiver, arguments, stopRequested, newFiles, {}).outcome;
}
// A member as the technical listing gives it.
struct ListedMember {
    ZipMember member;
    std::optional<quint32> crc;
};

// The technical listing (-slt): the archive's own block (its type among it), a line of dashes,
// then one block per member, each opened by its "Path = " line. With details, each member's size,
// modification time and CRC-32 too.
class TechnicalListing {
public:
    explicit TechnicalListing(bool details)
        : m_details(details) {}

    void take(QByteArrayView line) {
        if (!m_members) {
            if (line == "----------")
                m_members = true;
            else if (line == "Type = zip")
                m_zip = true;
        } else if (line.startsWith(kPath)) {
            members.append({{QString::fromUtf8(line.sliced(kPath.size())), 0, 0}, std::nullopt});
        } else if (!m_details || members.isEmpty()) {
            return;
        } else if (line.startsWith(kSize)) {
            bool ok = false;
            const qint64 size = line.sliced(kSize.size()).toLongLong(&ok);
            members.last().member.size = ok ? size : 0;
        } else if (line.startsWith(kModified)) {
            members.last().member.modified = listedTime(line.sliced(kModified.size()));
        } else if (line.startsWith(kCrc)) {
            bool ok = false;
            const quint32 crc = line.sliced(kCrc.size()).toUInt(&ok, 16);
            if (ok)
                members.last().crc = crc;
        }
    }
    bool zip() const { return m_zip; }

    QList<ListedMember> members;

private:
    static constexpr QByteArrayView kPath = "Path = ";
    static constexpr QByteArrayView kSize = "Size = ";
    static constexpr QByteArrayView kModified = "Modified = ";
    static constexpr QByteArrayView kCrc = "CRC = ";
    const bool m_details;
    bool m_members = false;
    bool m_zip = false;
};

QStringList listingArguments(const QString& archivePath) {
    QStringList arguments{QStringLiteral("l")};
    arguments << commonSwitches() << QStringLiteral("-slt") << absolute(archivePath);
    return arguments;
}

// The CRC-32 of zip members (the reflected polynomial 0xEDB88320).
constexpr std::array<quint32, 256> kCrcTable = [] {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}();
} // namespace

QString FindArchiver(const QString& programFolder) {
    if (!programFolder.isEmpty()) {
        const QString beside =
            QStandardPaths::findExecutable(QStringLiteral("7za"), {programFolder});
        if (!beside.isEmpty())
            return beside;
    }
    for (const char* name : {"7za", "7z", "7zz"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

ArchiverOutcome AddToArchive(const QString& archiver, const QString& archivePath,
                             const QString& listFile, const std::function<bool()>& stopRequested,
                             const QString& base) {
    // A listed file always replaces its namesake, even one with a later time: the list says
    // what the archive must hold now. Members not listed are copied as they are.
    const QString update = QStringLiteral("-up1q1r2x2y2z2w2");
    QStringList arguments{QStringLiteral("a")};
    arguments << commonSwitches();
    if (base.isEmpty())
        arguments << update << absolute(archivePath);
    else
        arguments << QStringLiteral("-u-") << update + u'!' + absolute(archivePath)
                  << absolute(base);
    arguments << QStringLiteral("@") + absolute(listFile);
    return runArchiver(archiver, arguments, stopRequested, NewFiles::OwnerOnly);
}

ArchiverOutcome DeleteFromArchive(const QString& archiver, const QString& archivePath,
                                  const QString& namesFile,
                                  const std::function<bool()>& stopRequested) {
    QStringList arguments{QStringLiteral("d")};
    arguments << commonSwitches() << absolute(archivePath)
              << QStringLiteral("@") + absolute(namesFile);
    return runArchiver(archiver, arguments, stopRequested, NewFiles::OwnerOnly);
}

ArchiverOutcome ExtractFromArchive(const QString& archiver, const QString& archivePath,
                                   const QString& namesFile, const QString& folder,
                                   const std::function<bool()>& stopRequested) {
    QStringList arguments{QStringLiteral("e")};
    arguments << commonSwitches() << QStringLiteral("-y") << QStringLiteral("-o") + absolute(folder)
              << absolute(archivePath) << QStringLiteral("@") + absolute(namesFile);
    return runArchiver(archiver, arguments, stopRequested);
}

namespace {
// The archiver's technical listing of archivePath into listing; with sound, the outcome is
// Success only for a readable zip archive, as the archiver read it to its end.
Run listTechnically(const QString& archiver, const QString& archivePath,
                    const std::function<bool()>& stopRequested, TechnicalListing& listing) {
    const LineHandler onLine = [&](QByteArrayView line) { listing.take(line); };
    return runToEnd(archiver, listingArguments(archivePath), stopRequested, NewFiles::AsUmask,
                    onLine);
}

// What a listing that found no sound zip archive (rather than being stopped) says.
void notReadable(ArchiverOutcome& outcome, const TechnicalListing& listing) {
    using Result = ArchiverOutcome::Result;
    if (outcome.result != Result::Stopped && (outcome.result != Result::Success || !listing.zip()))
        outcome = {Result::Failure, QStringLiteral("it is not a readable zip archive")};
}
} // namespace

ArchiveListing ListArchive(const QString& archiver, const QString& archivePath,
                           const std::function<bool()>& stopRequested) {
    ArchiveListing listing;
    if (std::optional<QStringList> names = ReadZipMemberNames(archivePath)) {
        listing.outcome.result = ArchiverOutcome::Result::Success;
        listing.names = std::move(*names);
        return listing;
    }
    TechnicalListing technical(false);
    const Run run = listTechnically(archiver, archivePath, stopRequested, technical);
    listing.outcome = run.outcome;
    notReadable(listing.outcome, technical);
    if (listing.outcome.result != ArchiverOutcome::Result::Success) {
        // It read the file and spoke of errors, or of another type of archive.
        listing.unreadable = run.exited;
        return listing;
    }
    listing.names.reserve(technical.members.size());
    for (const ListedMember& listed : std::as_const(technical.members))
        listing.names.append(listed.member.name);
    return listing;
}

ArchiveContents ListArchiveMembers(const QString& archiver, const QString& archivePath,
                                   const std::function<bool()>& stopRequested) {
    ArchiveContents contents;
    if (std::optional<QList<ZipMember>> members = ReadZipMembers(archivePath)) {
        contents.outcome.result = ArchiverOutcome::Result::Success;
        contents.members = std::move(*members);
        return contents;
    }
    if (archiver.isEmpty()) {
        contents.outcome.reason = QStringLiteral("the archiver 7za was not found");
        return contents;
    }
    TechnicalListing technical(true);
    contents.outcome = listTechnically(archiver, archivePath, stopRequested, technical).outcome;
    notReadable(contents.outcome, technical);
    if (contents.outcome.result != ArchiverOutcome::Result::Success)
        return contents;
    contents.members.reserve(technical.members.size());
    for (ListedMember& listed : technical.members)
        contents.members.append(std::move(listed.member));
    return contents;
}

std::optional<QList<ArchiveMember>> ListDamagedArchive(const QString& archiver,
                                                       const QString& archivePath,
                                                       const std::function<bool()>& stopRequested) {
    TechnicalListing technical(true);
    if (!listTechnically(archiver, archivePath, stopRequested, technical).exited)
        return std::nullopt;
    QList<ArchiveMember> members;
    members.reserve(technical.members.size());
    for (const ListedMember& listed : std::as_const(technical.members))
        members.append({listed.member.name, listed.member.size, listed.crc});
    return members;
}

bool IsWholeMember(const QString& file, const ArchiveMember& member) {
    QFile extracted(file);
    if (!member.crc || !extracted.open(QIODevice::ReadOnly) || extracted.size() != member.size)
        return false;
    quint32 crc = 0xffffffffu;
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = extracted.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (qint64 i = 0; i < got; ++i)
            crc = kCrcTable[(crc ^ static_cast<quint8>(buffer[i])) & 0xff] ^ (crc >> 8);
    }
    return ~crc == *member.crc;
}

bool ArchiverFindsDamaged(const QString& archiver, const QString& archivePath,
                          const std::function<bool()>& stopRequested) {
    QStringList arguments{QStringLiteral("t")};
    arguments << commonSwitches() << absolute(archivePath);
    const Run run = runToEnd(archiver, arguments, stopRequested, NewFiles::AsUmask, {});
    return run.exited && run.outcome.result != ArchiverOutcome::Result::Success;
}
