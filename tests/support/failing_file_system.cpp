/*
 * Injects failures into the test process's file-system calls: arm() sets the call to fail and the
 * error to give, and resets the counters. Every wrapper then asks shouldFail, which counts the
 * call and decides from the count whether this call fails or goes to the library's own function.
 * disarm() stops the counting and returns how many calls there were, how many failed and which
 * function failed first. The counters are process-wide globals, while the armed flag belongs to
 * one thread, so only the thread that called arm() moves them.
 */
#include "failing_file_system.h"

#include <cerrno>
#include <cstdarg>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

// The functions below take the C library's names, so every call in the process, from our code
// and from Qt alike, comes here first and goes on to the library's own function through
// RTLD_NEXT. Only calls on the armed thread are counted, and of the calls on descriptors only
// those on files and folders: pipes, sockets and event descriptors are no file system.

namespace {
using FailingFileSystem::Kind;

// Cleared in a forked child by the atfork handler below, so a started process runs unfailed even
// when its parent thread was armed.
thread_local bool t_armed = false;
// The 1-based number of the call to fail. Under Once a value of 0 never matches, since the first
// call already counts as 1. Under FromThenOn a value of 0 or 1 fails every call.
int g_nth = 0;
Kind g_kind = Kind::Once;
int g_error = EIO;
int g_calls = 0;
int g_failed = 0;
const char* g_firstFailed = nullptr;

// Counts the call; true, with errno set, when it is to fail.
bool shouldFail(const char* name) {
    if (!t_armed)
        return false;
    ++g_calls;
    // g_calls is raised before the comparison. With g_nth 3, Once fails call 3 and passes calls 4
    // and later; FromThenOn fails calls 3, 4, 5 and so on.
    const bool fail = g_kind == Kind::Once ? g_calls == g_nth : g_calls >= g_nth;
    if (fail) {
        // The post-increment lets only the first failure record its name, while g_failed still
        // counts every failure.
        if (g_failed++ == 0)
            g_firstFailed = name;
        // errno is set here because the wrappers return the failure value without calling anything
        // that would set it.
        errno = g_error;
    }
    return fail;
}

// Resolves the next definition of name in the lookup order after this object, which is the
// library's own function.
template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// A started process is no part of the run under test.
[[maybe_unused]] const int g_forkHandler =
    ::pthread_atfork(nullptr, nullptr, [] { t_armed = false; });

// Uses the library's fstat, not the wrapper below, so this check is never counted or failed
// itself. A descriptor that fstat rejects reads as not on the file system, so the real call runs
// and reports its own error.
bool onFileSystem(int fd) {
    static const auto realFstat = next<decltype(&::fstat)>("fstat");
    struct stat info {};
    return realFstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

// A mode argument follows only with O_CREAT or O_TMPFILE, and reading it otherwise would read an
// argument that was never passed. O_TMPFILE includes the O_DIRECTORY bit, so the full-mask
// comparison keeps plain O_DIRECTORY from matching. The mode is read as unsigned int because
// varargs promote mode_t.
mode_t modeOf(int flags, va_list arguments) {
    const bool takesMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return takesMode ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}
} // namespace

// real is a function-local static, so each wrapper resolves its function once, on its first call.
// A failed call returns before the real function runs, so the operation is never done.
#define FAIL_OR_PASS(function, failed, ...)                                                        \
    static const auto real = next<decltype(&::function)>(#function);                               \
    if (shouldFail(#function))                                                                     \
        return failed;                                                                             \
    return real(__VA_ARGS__)

// t_armed is tested first so that unarmed threads skip the extra fstat. onFileSystem comes before
// shouldFail so that pipes and sockets are not counted.
#define FAIL_OR_PASS_ON(fd, function, failed, ...)                                                 \
    static const auto real = next<decltype(&::function)>(#function);                               \
    if (t_armed && onFileSystem(fd) && shouldFail(#function))                                      \
        return failed;                                                                             \
    return real(fd, __VA_ARGS__)

namespace FailingFileSystem {
// The counters are reset so that each run numbers its calls from 1 again. The flag is set last,
// after the settings it depends on.
void arm(int nth, Kind kind, int error) {
    g_nth = nth;
    g_kind = kind;
    g_error = error;
    g_calls = 0;
    g_failed = 0;
    g_firstFailed = nullptr;
    t_armed = true;
}

// The flag is cleared first, so nothing done afterwards is counted. g_firstFailed points to a
// string literal from the macro, so it is still valid here.
Outcome disarm() {
    t_armed = false;
    return {g_calls, g_failed, g_firstFailed ? QString::fromLatin1(g_firstFailed) : QString()};
}
} // namespace FailingFileSystem

extern "C" {
// The mode is taken out of the varargs because the real open is called with a fixed three
// arguments. A mode of 0 is passed when none was given, and open ignores it without O_CREAT or
// O_TMPFILE.
int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    FAIL_OR_PASS(open, -1, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    FAIL_OR_PASS(open64, -1, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    FAIL_OR_PASS(openat, -1, folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    FAIL_OR_PASS(openat64, -1, folder, path, flags, mode);
}

// Counted by path alone; no descriptor check applies.
DIR* opendir(const char* path) {
    FAIL_OR_PASS(opendir, nullptr, path);
}

ssize_t read(int fd, void* buffer, size_t size) {
    FAIL_OR_PASS_ON(fd, read, -1, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    FAIL_OR_PASS_ON(fd, write, -1, buffer, size);
}

// A failed close still closes, as the kernel's does.
int close(int fd) {
    static const auto real = next<decltype(&::close)>("close");
    // Unarmed threads, and descriptors that are not files or folders, go straight through
    // uncounted.
    if (!t_armed || !onFileSystem(fd) || !shouldFail("close"))
        return real(fd);
    real(fd);
    // errno is set after the real close because that close may change errno itself.
    errno = g_error;
    return -1;
}

ssize_t copy_file_range(int from, off64_t* fromOffset, int to, off64_t* toOffset, size_t size,
                        unsigned int flags) {
    // Counted whatever kind of descriptors from and to are.
    FAIL_OR_PASS(copy_file_range, -1, from, fromOffset, to, toOffset, size, flags);
}

ssize_t sendfile(int to, int from, off_t* offset, size_t size) noexcept {
    FAIL_OR_PASS(sendfile, -1, to, from, offset, size);
}

// Only the clone request is a file-system call; other requests pass.
int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    // The third argument is always read as a pointer and passed on as it is.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    static const auto real = next<decltype(&::ioctl)>("ioctl");
    // Requests other than FICLONE are never counted. shouldFail checks the armed flag itself, and
    // the descriptor's kind is not checked.
    if (request == FICLONE && shouldFail("ioctl"))
        return -1;
    return real(fd, request, argument);
}

int fsync(int fd) {
    FAIL_OR_PASS(fsync, -1, fd);
}

int fdatasync(int fd) {
    FAIL_OR_PASS(fdatasync, -1, fd);
}

int syncfs(int fd) noexcept {
    FAIL_OR_PASS(syncfs, -1, fd);
}

int rename(const char* from, const char* to) noexcept {
    FAIL_OR_PASS(rename, -1, from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    FAIL_OR_PASS(renameat, -1, fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned int flags) noexcept {
    FAIL_OR_PASS(renameat2, -1, fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) noexcept {
    FAIL_OR_PASS(link, -1, from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    FAIL_OR_PASS(linkat, -1, fromFolder, from, toFolder, to, flags);
}

int unlink(const char* path) noexcept {
    FAIL_OR_PASS(unlink, -1, path);
}

int unlinkat(int folder, const char* path, int flags) noexcept {
    FAIL_OR_PASS(unlinkat, -1, folder, path, flags);
}

int mkdir(const char* path, mode_t mode) noexcept {
    FAIL_OR_PASS(mkdir, -1, path, mode);
}

int mkdirat(int folder, const char* path, mode_t mode) noexcept {
    FAIL_OR_PASS(mkdirat, -1, folder, path, mode);
}

int rmdir(const char* path) noexcept {
    FAIL_OR_PASS(rmdir, -1, path);
}

int ftruncate(int fd, off_t size) noexcept {
    FAIL_OR_PASS(ftruncate, -1, fd, size);
}

int ftruncate64(int fd, off64_t size) noexcept {
    FAIL_OR_PASS(ftruncate64, -1, fd, size);
}

int fchmod(int fd, mode_t mode) noexcept {
    FAIL_OR_PASS(fchmod, -1, fd, mode);
}

int futimens(int fd, const struct timespec times[2]) noexcept {
    FAIL_OR_PASS(futimens, -1, fd, times);
}

int utimensat(int folder, const char* path, const struct timespec times[2], int flags) noexcept {
    FAIL_OR_PASS(utimensat, -1, folder, path, times, flags);
}

int stat(const char* path, struct stat* info) noexcept {
    FAIL_OR_PASS(stat, -1, path, info);
}

int stat64(const char* path, struct stat64* info) noexcept {
    FAIL_OR_PASS(stat64, -1, path, info);
}

int lstat(const char* path, struct stat* info) noexcept {
    FAIL_OR_PASS(lstat, -1, path, info);
}

int lstat64(const char* path, struct stat64* info) noexcept {
    FAIL_OR_PASS(lstat64, -1, path, info);
}

int fstat(int fd, struct stat* info) noexcept {
    // On a file, an armed fstat runs the library's fstat twice: once in onFileSystem and again
    // when it passes.
    FAIL_OR_PASS_ON(fd, fstat, -1, info);
}

int fstat64(int fd, struct stat64* info) noexcept {
    FAIL_OR_PASS_ON(fd, fstat64, -1, info);
}

int fstatat(int folder, const char* path, struct stat* info, int flags) noexcept {
    FAIL_OR_PASS(fstatat, -1, folder, path, info, flags);
}

int fstatat64(int folder, const char* path, struct stat64* info, int flags) noexcept {
    FAIL_OR_PASS(fstatat64, -1, folder, path, info, flags);
}

int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* info) noexcept {
    FAIL_OR_PASS(statx, -1, folder, path, flags, mask, info);
}
} // extern "C"
