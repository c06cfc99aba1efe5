#include "history_log.h"

#include "core/failure.h"
#include "core/platform.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {
// Another running copy may move the log away or remove it between our open and our lock; then
// the log is opened again, a few times at most.
constexpr int kOpenAttempts = 100;

[[noreturn]] void fail(int error) {
    throw Failure(SystemErrorText(error));
}

// refusal completes "The history log could not be written: ...".
[[noreturn]] void refuse(const char* refusal) {
    throw Failure(QCoreApplication::translate("HistoryLog", refusal));
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Descriptor openLog(const QByteArray& path) {
    // No link is followed and nothing blocks: a named pipe planted as the log is refused below.
    const int fd = ::open(
        path.constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ELOOP)
        refuse(QT_TRANSLATE_NOOP("HistoryLog", "it is a symbolic link"));
    if (fd < 0 && errno == ENXIO)
        refuse(QT_TRANSLATE_NOOP("HistoryLog", "it is not a regular file"));
    if (fd < 0)
        fail(errno);
    return Descriptor(fd);
}

void lockWhole(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    // Without locks (some network file systems) the append itself still lands whole.
}

void checkOwnPlainFile(const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        refuse(QT_TRANSLATE_NOOP("HistoryLog", "it is not a regular file"));
    if (info.st_uid != ::getuid())
        refuse(QT_TRANSLATE_NOOP("HistoryLog", "it is another user's file"));
    if (info.st_nlink > 1)
        refuse(QT_TRANSLATE_NOOP("HistoryLog", "it is linked to another file"));
}

// The file at path is still the one described by opened.
bool stillAtPath(const struct stat& opened, const QByteArray& path) {
    struct stat atPath {};
    if (::lstat(path.constData(), &atPath) != 0) {
        if (errno == ENOENT)
            return false;
        fail(errno);
    }
    return opened.st_dev == atPath.st_dev && opened.st_ino == atPath.st_ino;
}
} // namespace

QString AppendWhole(const QString& path, const QByteArray& bytes, qint64 limit,
                    const QString& oldPath) {
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        Descriptor log = openLog(native);
        lockWhole(log.get());
        struct stat info {};
        if (::fstat(log.get(), &info) != 0)
            fail(errno);
        if (!stillAtPath(info, native))
            continue;
        checkOwnPlainFile(info);
        // When the log cannot be moved aside the line still goes in: it matters more than the
        // size.
        QString notMoved;
        if (limit > 0 && info.st_size > 0 && info.st_size + bytes.size() > limit) {
            if (::rename(native.constData(), QFile::encodeName(oldPath).constData()) == 0)
                continue; // a new file starts; waiting writers find the log moved and open it
            notMoved = SystemErrorText(errno);
        }
        ssize_t written;
        do {
            written = ::write(log.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
        } while (written < 0 && errno == EINTR);
        const int writeError = errno;
        const bool closed = ::close(log.release()) == 0;
        const int closeError = errno;
        if (written < 0)
            fail(writeError);
        // A short append (a full disk) leaves part of a line; say so rather than write the rest
        // apart from it.
        if (written != bytes.size())
            fail(ENOSPC);
        if (!closed && closeError != EINTR)
            fail(closeError);
        return notMoved;
    }
    fail(EAGAIN);
}
