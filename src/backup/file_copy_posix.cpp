#include "file_copy.h"

#include "core/failure.h"
#include "core/platform.h"
#include "temporary_files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <set>
#include <span>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
constexpr qint64 kPiece = 8 * 1024 * 1024; // between progress calls
constexpr size_t kBuffer = 1024 * 1024;    // read/write loop
// Every batch costs a flush, and every flush a journal commit that waits for the disk; with
// 10,000 small files, ten batches instead of one took a third longer. A waiting copy holds a
// descriptor, so the batch is bound by the descriptor limit.
constexpr int kMostWaiting = 16384;
constexpr int kDescriptorsKeptFree = 64;
// Letting go of 3,000 replaced small files on ext4 without a journal, on a disk that discards
// freed blocks, took 0.24–0.26 s on eight threads, 0.31 s on 16, and 5.7 s on one.
constexpr std::size_t kMostLettingThreads = 8;
constexpr std::size_t kFilesLetGoPerThread = 8;

[[noreturn]] void throwErrno(int error) {
    throw Failure(SystemErrorText(error));
}

[[noreturn]] void throwLastError() {
    throwErrno(errno);
}

// QFile::encodeName's encoding on Linux, without the set-up of a converter on each call (a run
// encodes a few names for every file it copies).
QByteArray native(const QString& path) {
    return path.toUtf8();
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        Descriptor(std::move(*this));
        m_fd = other.release();
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // A close that fails (a network file system reporting a late write error) is a failure.
    void close() {
        if (::close(release()) != 0 && errno != EINTR)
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

// The type is checked before the open (unless the caller has just done so), so that a FIFO
// is never opened: opening and closing it would release a waiting writer into SIGPIPE. The
// open does not block either, for a file that becomes a FIFO in between.
struct stat openSource(const QString& source, Descriptor& fd, SourceCheck check) {
    const QByteArray path = native(source);
    struct stat info {};
    if (check == SourceCheck::LookFirst) {
        if (::stat(path.constData(), &info) != 0)
            throwLastError();
        if (!S_ISREG(info.st_mode))
            throw Failure(QStringLiteral("not a regular file"));
    }
    fd = Descriptor(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0)
        throwLastError();
    if (!S_ISREG(info.st_mode))
        throw Failure(QStringLiteral("not a regular file"));
    // Back to blocking reads; O_NONBLOCK is the only status flag the open set.
    if (::fcntl(fd.get(), F_SETFL, 0) != 0)
        throwLastError();
    return info;
}

// Clone, else in-kernel copy, else read/write; then the source's times and permission bits.
// mayClone turns false once the destination's file system has said it cannot clone at all.
CopyResult copyContent(int from, int to, const struct stat& before, const CopyProgress& progress,
                       bool& mayClone) {
    CopyResult result;
    if (mayClone && ::ioctl(to, FICLONE, from) == 0) {
        result.bytes = before.st_size;
        if (progress)
            result.completed = progress(result.bytes);
    } else {
        if (mayClone && (errno == EOPNOTSUPP || errno == ENOTTY))
            mayClone = false;
        result.completed = copyInKernel(from, to, result.bytes, progress);
    }
    if (!result.completed)
        return result;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (::futimens(to, times) != 0 || ::fchmod(to, before.st_mode & 0777) != 0)
        throwLastError();
    struct stat after {};
    if (::fstat(from, &after) != 0)
        throwLastError();
    result.sourceChanged = !sameState(before, after) || after.st_size != result.bytes;
    return result;
}

// syncfs once for each file system that holds one of the folders.
void flushFolders(const std::set<QString>& folders) {
    std::set<dev_t> flushed;
    for (const QString& folder : folders) {
        Descriptor fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0)
            throwLastError();
        if (flushed.insert(info.st_dev).second && ::syncfs(fd.get()) != 0)
            throwLastError();
    }
}

// Gives the open file without a name the name path; false when path exists already. Newer
// kernels link the descriptor itself; older ones need its /proc path.
bool linkUnnamed(int fd, const QString& path) {
    static std::atomic<bool> linksDescriptors = true;
    const QByteArray target = native(path);
    if (linksDescriptors && ::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (linksDescriptors && (errno == EPERM || errno == ENOENT || errno == EINVAL))
        linksDescriptors = false;
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
        0)
        return true;
    if (errno == EEXIST)
        return false;
    throwLastError();
}
qint64 nanoseconds(const struct timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileState stateFrom(const struct stat& info) {
    FileState state;
    state.exists = true;
    state.regular = S_ISREG(info.st_mode);
    state.size = info.st_size;
    state.modified = nanoseconds(info.st_mtim);
    state.changed = nanoseconds(info.st_ctim);
    state.device = info.st_dev;
    state.inode = info.st_ino;
    return state;
}

// The state of path as look (stat or lstat) sees it; exists is false when there is no such file.
FileState stateThrough(int (*look)(const char*, struct stat*), const QString& path) {
    struct stat info {};
    if (look(native(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throwLastError();
    }
    return stateFrom(info);
}
} // namespace

FileState StateOf(const QString& path) {
    return stateThrough(::stat, path);
}

FileState OwnStateOf(const QString& path) {
    return stateThrough(::lstat, path);
}

qint64 FinestTimeResolutionOf(const QString& path) {
    // Local file systems that keep nanoseconds from this machine's clock. FAT-like, network and
    // FUSE file systems may keep anything, or the times of another machine's clock.
    static constexpr std::array<__fsword_t, 8> kFine = {
        0xEF53,     // ext2, ext3, ext4
        0x9123683E, // btrfs
        0x58465342, // xfs
        0x01021994, // tmpfs
        0xF2F52010, // f2fs
        0xCA451A4E, // bcachefs
        0x2FC12FC1, // zfs
        0x794C7630, // overlay
    };
    struct statfs info {};
    if (::statfs(native(path).constData(), &info) != 0 ||
        std::find(kFine.cbegin(), kFine.cend(), info.f_type) == kFine.cend())
        return kCoarsestTimeResolution;
    return 1;
}

CopyResult CopyToNewFile(const QString& source, const QString& target,
                         const CopyProgress& progress) {
    Descriptor from;
    const struct stat before = openSource(source, from, SourceCheck::LookFirst);
    const QByteArray targetPath = native(target);
    Descriptor to(::open(targetPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (to.get() < 0)
        throwLastError();
    try {
        bool mayClone = true;
        const CopyResult result = copyContent(from.get(), to.get(), before, progress, mayClone);
        to.close();
        if (!result.completed)
            ::unlink(targetPath.constData());
        return result;
    } catch (...) {
        ::unlink(targetPath.constData());
        throw;
    }
}

CopyBatch::~CopyBatch() {
    clear();
}

int CopyBatch::capacity() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMostWaiting;
    // The soft limit (often 1,024, the size of select()'s sets) is raised as far as a batch
    // needs, within the hard limit; nothing in this program uses select().
    const rlim_t wanted = rlim_t(kMostWaiting) + 4 * kDescriptorsKeptFree;
    if (limit.rlim_cur < wanted) {
        const rlim_t raised =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        const struct rlimit higher = {raised, limit.rlim_max};
        if (raised > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &higher) == 0)
            limit.rlim_cur = raised;
    }
    const auto free = static_cast<rlim_t>(kDescriptorsKeptFree);
    return static_cast<int>(std::clamp<rlim_t>(
        limit.rlim_cur > 2 * free ? limit.rlim_cur - free : limit.rlim_cur / 2, 1, kMostWaiting));
}

CopyBatch::Added CopyBatch::add(const QString& source, const QString& folder,
                                const CopyProgress& progress, SourceCheck check) {
    Descriptor from;
    const struct stat before = openSource(source, from, check);
    Waiting waiting{folder, {}, -1};
    Descriptor to(::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (to.get() < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throwLastError();
        // This file system cannot hold a file without a name.
        waiting.temporaryPath = NewTemporaryPath(folder);
        to = Descriptor(::open(native(waiting.temporaryPath).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (to.get() < 0)
            throwLastError();
    }
    Added added;
    try {
        bool mayClone = !m_foldersWithoutClones.contains(folder);
        added.copy = copyContent(from.get(), to.get(), before, progress, mayClone);
        if (!mayClone)
            m_foldersWithoutClones.insert(folder);
        if (!waiting.temporaryPath.isEmpty())
            to.close();
    } catch (...) {
        if (!waiting.temporaryPath.isEmpty())
            ::unlink(native(waiting.temporaryPath).constData());
        throw;
    }
    if (!added.copy.completed) {
        if (!waiting.temporaryPath.isEmpty())
            ::unlink(native(waiting.temporaryPath).constData());
        return added;
    }
    waiting.handle = to.release();
    added.slot = static_cast<int>(m_waiting.size());
    m_waiting.append(waiting);
    return added;
}

void CopyBatch::discard(int slot) {
    drop(m_waiting[slot]);
}

void CopyBatch::drop(Waiting& waiting) {
    if (waiting.handle >= 0)
        ::close(static_cast<int>(std::exchange(waiting.handle, -1)));
    if (!waiting.temporaryPath.isEmpty())
        ::unlink(native(std::exchange(waiting.temporaryPath, {})).constData());
    waiting.folder.clear();
}

void CopyBatch::flush() {
    std::set<QString> folders;
    for (const Waiting& waiting : std::as_const(m_waiting))
        if (!waiting.folder.isEmpty())
            folders.insert(waiting.folder);
    flushFolders(folders);
}

void CopyBatch::install(int slot, const QString& finalPath) {
    place(m_waiting[slot], finalPath, false);
}

void CopyBatch::place(Waiting& waiting, const QString& finalPath, bool replaces) {
    try {
        if (waiting.handle >= 0 && waiting.temporaryPath.isEmpty()) {
            const int fd = static_cast<int>(waiting.handle);
            // Where a file was seen at the name, a link there would only fail.
            if (!replaces && linkUnnamed(fd, finalPath)) {
                drop(waiting);
                return;
            }
            // An older file has the name: take a temporary name, then replace it in one step.
            const QString temporary = NewTemporaryPath(waiting.folder);
            if (!linkUnnamed(fd, temporary))
                throwErrno(EEXIST);
            waiting.temporaryPath = temporary;
        }
        RenameOver(waiting.temporaryPath, finalPath);
        waiting.temporaryPath.clear();
    } catch (...) {
        drop(waiting);
        throw;
    }
    drop(waiting);
}

void CopyBatch::installAll(QList<Placement>& placements) {
    // Each file replaced is held open until all are, and then let go on several threads at once,
    // so that its end (on some file systems a discard of its blocks that the disk answers in a
    // millisecond or more) neither holds the folder locked nor waits for the ends before it.
    // A placed copy lets go of its open file, so the held files need no more descriptors.
    std::vector<int> replaced;
    replaced.reserve(static_cast<std::size_t>(placements.size()));
    for (Placement& placement : placements) {
        if (placement.replaces) {
            const int held =
                ::open(native(placement.finalPath).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (held >= 0)
                replaced.push_back(held);
        }
        try {
            place(m_waiting[placement.slot], placement.finalPath, placement.replaces);
        } catch (const Failure& failure) {
            placement.problem = failure.description();
        }
    }
    const auto letGo = [](std::span<const int> files) {
        for (const int fd : files)
            ::close(fd);
    };
    const std::size_t threads =
        std::clamp<std::size_t>(replaced.size() / kFilesLetGoPerThread, 1, kMostLettingThreads);
    const std::span<const int> all(replaced);
    const std::size_t share = (all.size() + threads - 1) / threads;
    std::vector<std::jthread> helpers; // joined before the files go
    for (std::size_t start = share; start < all.size(); start += share) {
        const std::span<const int> part = all.subspan(start, std::min(share, all.size() - start));
        try {
            helpers.emplace_back(letGo, part);
        } catch (const std::system_error&) {
            letGo(part); // no thread to be had
        }
    }
    letGo(all.first(std::min(share, all.size())));
}

bool CopyBatch::installNew(int slot, const QString& finalPath) {
    Waiting& waiting = m_waiting[slot];
    try {
        const bool unnamed = waiting.handle >= 0 && waiting.temporaryPath.isEmpty();
        const bool installed = unnamed ? linkUnnamed(static_cast<int>(waiting.handle), finalPath)
                                       : RenameUnlessTaken(waiting.temporaryPath, finalPath);
        if (!installed)
            return false;
        waiting.temporaryPath.clear();
    } catch (...) {
        discard(slot);
        throw;
    }
    discard(slot);
    return true;
}

void CopyBatch::clear() {
    for (int slot = 0; slot < m_waiting.size(); ++slot)
        discard(slot);
    m_waiting.clear();
}

FileState LinkOrCopy(const QString& source, const QString& target) {
    const QByteArray from = native(source);
    const QByteArray to = native(target);
    struct stat sourceInfo {};
    if (::stat(from.constData(), &sourceInfo) != 0)
        throwLastError();
    if (!S_ISREG(sourceInfo.st_mode))
        throw Failure(QStringLiteral("not a regular file"));
    struct stat targetInfo {};
    if (::lstat(to.constData(), &targetInfo) == 0) {
        // Linked by an earlier run: it shows the file as it is now.
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
            return stateFrom(sourceInfo);
        ::unlink(to.constData());
    }
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
        return StateOf(source); // the link moved the change time
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP)
        throwLastError();
    // Another file system, a link limit, or links not allowed: copy instead.
    if (CopyToNewFile(source, target).sourceChanged)
        return {};
    return StateOf(source);
}

bool RenameUnlessTaken(const QString& from, const QString& to) {
    const QByteArray fromPath = native(from);
    const QByteArray toPath = native(to);
    if (::renameat2(AT_FDCWD, fromPath.constData(), AT_FDCWD, toPath.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throwLastError();
    // This file system cannot rename so: a link and a removal do the same.
    if (::link(fromPath.constData(), toPath.constData()) != 0) {
        if (errno == EEXIST)
            return false;
        throwLastError();
    }
    ::unlink(fromPath.constData());
    return true;
}

void RenameOver(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throwLastError();
}

void StartWritingToDisk(const QString& path) {
    const Descriptor fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

void FlushToDisk(const QStringList& files) {
    for (const QString& file : files) {
        Descriptor fd(::open(native(file).constData(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0 || ::fsync(fd.get()) != 0)
            throwLastError();
    }
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    // A new file every time, never written through what lies at the name: a link planted there
    // is removed, not followed, and another user's file that cannot be removed fails the write.
    const QByteArray name = native(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        throwLastError();
    Descriptor fd(
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        throwLastError();
    writeAll(fd.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    fd.close();
}

void RemoveFileQuietly(const QString& path) {
    ::unlink(native(path).constData());
}
