#include "history_log.h"

#include "core/failure.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void AppendWhole(const QString& path, const QByteArray& bytes) {
    const auto fail = [](int error) { throw Failure(SystemErrorText(error)); };
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(errno);
    ssize_t written;
    do {
        written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    } while (written < 0 && errno == EINTR);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (written < 0)
        fail(writeError);
    // A short append (a full disk) leaves part of a line; say so rather than write the rest
    // apart from it.
    if (written != bytes.size())
        fail(ENOSPC);
    if (!closed && closeError != EINTR)
        fail(closeError);
}
