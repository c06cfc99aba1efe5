#include "archiver.h"

#include "zip_directory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

// Runs the archiver and reads what it writes as it comes, so that no amount of it can fill the
// memory. With onLine, its standard output and error arrive there line by line; else its
// standard output is dropped (progress only, and an unread pipe could stall it).
ArchiverOutcome runArchiver(const QString& archiver, const QStringList& arguments,
                            const std::function<bool()>& stopRequested,
                            const LineHandler& onLine = {}) {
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
#ifdef Q_OS_LINUX
    // An archiver does not outlive a killed run: it would go on writing a file nobody uses.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {Result::Failure,
                QStringLiteral("the archiver could not be started: ") + process.errorString()};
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
            return {Result::Stopped, QStringLiteral("the backup was stopped")};
        }
    }
    take();
    if (onLine)
        lines.finish();
    if (process.exitStatus() == QProcess::CrashExit)
        return {Result::Failure, QStringLiteral("the archiver ended abnormally")};
    const QString words = messages.text();
    switch (process.exitCode()) {
    case 0:
        return {Result::Success, {}};
    case 1:
        return {Result::Warning, words.isEmpty() ? QStringLiteral("the archiver warned") : words};
    default:
        return {Result::Failure,
                words.isEmpty()
                    ? QStringLiteral("the archiver ended with code %1").arg(process.exitCode())
                    : words};
    }
}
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
    return runArchiver(archiver, arguments, stopRequested);
}

ArchiverOutcome DeleteFromArchive(const QString& archiver, const QString& archivePath,
                                  const QString& namesFile,
                                  const std::function<bool()>& stopRequested) {
    QStringList arguments{QStringLiteral("d")};
    arguments << commonSwitches() << absolute(archivePath)
              << QStringLiteral("@") + absolute(namesFile);
    return runArchiver(archiver, arguments, stopRequested);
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
// The archiver's technical listing: the archive's own block (its type among it), a line of
// dashes, then one block per member, each opened by its "Path = " line. onMember gets each
// member's name; with details, its size and modification time too.
ArchiverOutcome technicalListing(const QString& archiver, const QString& archivePath,
                                 const std::function<bool()>& stopRequested, bool details,
                                 const std::function<void(ZipMember&&)>& onMember) {
    bool members = false;
    bool zip = false;
    std::optional<ZipMember> member;
    const auto finishMember = [&] {
        if (member)
            onMember(std::move(*member));
        member.reset();
    };
    const QByteArrayView path = "Path = ";
    const QByteArrayView size = "Size = ";
    const QByteArrayView modified = "Modified = ";
    const LineHandler onLine = [&](QByteArrayView line) {
        if (!members && line == "----------") {
            members = true;
        } else if (!members && line == "Type = zip") {
            zip = true;
        } else if (members && line.startsWith(path)) {
            finishMember();
            member.emplace();
            member->name = QString::fromUtf8(line.sliced(path.size()));
            if (!details)
                finishMember();
        } else if (member && line.startsWith(size)) {
            member->size = line.sliced(size.size()).toLongLong();
        } else if (member && line.startsWith(modified)) {
            member->modified = listedTime(line.sliced(modified.size()));
        }
    };
    QStringList arguments{QStringLiteral("l")};
    arguments << commonSwitches() << QStringLiteral("-slt") << absolute(archivePath);
    ArchiverOutcome outcome = runArchiver(archiver, arguments, stopRequested, onLine);
    finishMember();
    using Result = ArchiverOutcome::Result;
    if (outcome.result != Result::Stopped && (outcome.result != Result::Success || !zip))
        outcome = {Result::Failure, QStringLiteral("it is not a readable zip archive")};
    return outcome;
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
    listing.outcome =
        technicalListing(archiver, archivePath, stopRequested, false,
                         [&](ZipMember&& member) { listing.names.append(member.name); });
    if (listing.outcome.result != ArchiverOutcome::Result::Success)
        listing.names.clear();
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
    contents.outcome =
        technicalListing(archiver, archivePath, stopRequested, true,
                         [&](ZipMember&& member) { contents.members.append(std::move(member)); });
    if (contents.outcome.result != ArchiverOutcome::Result::Success)
        contents.members.clear();
    return contents;
}
