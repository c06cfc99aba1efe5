#include "file_copy.h"

#include "app/failure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <set>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr qint64 kPiece = 8 * 1024 * 1024; // between progress calls
constexpr size_t kBuffer = 1024 * 1024;    // read/write loop

[[noreturn]] void throwErrno(int error) {
    throw Failure(QString::fromLocal8Bit(std::strerror(error)));
}

[[noreturn]] void throwLastError() {
    throwErrno(errno);
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // A close that fails (a network file system reporting a late write error) is a failure.
    void close() {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throwLastError();
    }

private:
    int m_fd;
};

bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwLastError();
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Copies with read/write from the current offsets; false when abandoned.
bool copyByReading(int from, int to, qint64& copied, const CopyProgress& progress) {
    thread_local std::vector<char> buffer(kBuffer);
    qint64 sinceReport = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwLastError();
        }
        if (got == 0)
            return !progress || progress(copied);
        writeAll(to, buffer.data(), static_cast<size_t>(got));
        copied += got;
        sinceReport += got;
        if (sinceReport >= kPiece) {
            sinceReport = 0;
            if (progress && !progress(copied))
                return false;
        }
    }
}

// In-kernel copy; falls back to reading when the kernel cannot copy between these files.
bool copyInKernel(int from, int to, qint64& copied, const CopyProgress& progress) {
    for (;;) {
        const ssize_t got = ::copy_file_range(from, nullptr, to, nullptr, kPiece, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const bool unsupported = errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                     errno == EOPNOTSUPP || errno == EBADF;
            if (unsupported && copied == 0)
                return copyByReading(from, to, copied, progress);
            throwLastError();
        }
        if (got == 0)
            return true;
        copied += got;
        if (progress && !progress(copied))
            return false;
    }
}

struct stat regularFileState(const Descriptor& fd) {
    struct stat info {};
    if (fd.get() < 0)
        throwLastError();
    if (::fstat(fd.get(), &info) != 0)
        throwLastError();
    if (!S_ISREG(info.st_mode))
        throw Failure(QStringLiteral("not a regular file"));
    // Opened without blocking so a FIFO cannot hang the run; a regular file reads normally.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return info;
}
} // namespace

CopyResult CopyToNewFile(const QString& source, const QString& target,
                         const CopyProgress& progress) {
    Descriptor from(::open(native(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const struct stat before = regularFileState(from);
    const QByteArray targetPath = native(target);
    Descriptor to(::open(targetPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (to.get() < 0)
        throwLastError();
    CopyResult result;
    try {
        if (::ioctl(to.get(), FICLONE, from.get()) == 0) {
            result.bytes = before.st_size;
            if (progress)
                result.completed = progress(result.bytes);
        } else {
            result.completed = copyInKernel(from.get(), to.get(), result.bytes, progress);
        }
        if (result.completed) {
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            if (::futimens(to.get(), times) != 0 || ::fchmod(to.get(), before.st_mode & 0777) != 0)
                throwLastError();
            struct stat after {};
            if (::fstat(from.get(), &after) != 0)
                throwLastError();
            result.sourceChanged = !sameState(before, after) || after.st_size != result.bytes;
        }
        to.close();
    } catch (...) {
        ::unlink(targetPath.constData());
        throw;
    }
    if (!result.completed)
        ::unlink(targetPath.constData());
    return result;
}

void LinkOrCopy(const QString& source, const QString& target) {
    const QByteArray from = native(source);
    const QByteArray to = native(target);
    RemoveFileQuietly(target);
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
        return;
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP)
        throwLastError();
    // Another file system, a link limit, or links not allowed: copy instead.
    CopyToNewFile(source, target);
}

void ReplaceFile(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throwLastError();
}

void FlushToDisk(const QStringList& files) {
    std::set<QString> folders;
    for (const QString& file : files)
        folders.insert(QFileInfo(file).path());
    std::set<dev_t> flushed;
    for (const QString& folder : folders) {
        Descriptor fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0)
            throwLastError();
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0)
            throwLastError();
        if (!flushed.insert(info.st_dev).second)
            continue;
        if (::syncfs(fd.get()) != 0)
            throwLastError();
    }
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    Descriptor fd(::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        throwLastError();
    writeAll(fd.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    fd.close();
}

void RemoveFileQuietly(const QString& path) {
    ::unlink(native(path).constData());
}

bool ProcessIsRunning(qint64 processId) {
    if (processId <= 0)
        return false;
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}
