#include "history_log.h"

#include "core/failure.h"
#include "core/platform.h"

#include <QCoreApplication>
#include <QDir>

#include <string>

#include <windows.h>

namespace {
// Another running copy may move the log away or remove it between our open and our lock; then
// the log is opened again, a few times at most.
constexpr int kOpenAttempts = 100;

[[noreturn]] void fail(DWORD error) {
    throw Failure(SystemErrorText(error));
}

class Handle {
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// The file at path is still the one described by open.
bool stillAtPath(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& open) {
    Handle atPath(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    return atPath.get() != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandle(atPath.get(), &info) && sameFile(info, open);
}
} // namespace

QString AppendWhole(const QString& path, const QByteArray& bytes, qint64 limit,
                    const QString& oldPath) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const std::wstring oldNative = QDir::toNativeSeparators(oldPath).toStdWString();
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // Append-only data access makes every write land at the end of the file, whole; sharing
        // deletion lets a writer move the log aside while others have it open.
        Handle log(CreateFileW(native.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr));
        if (log.get() == INVALID_HANDLE_VALUE)
            fail(GetLastError());
        OVERLAPPED whole{};
        LockFileEx(log.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(log.get(), &info))
            fail(GetLastError());
        if (!stillAtPath(native, info))
            continue;
        if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
            0)
            throw Failure(QCoreApplication::translate("HistoryLog", "it is not a regular file"));
        const qint64 size = (static_cast<qint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // When the log cannot be moved aside the line still goes in: it matters more than the
        // size.
        QString notMoved;
        if (limit > 0 && size > 0 && size + bytes.size() > limit) {
            if (MoveFileExW(native.c_str(), oldNative.c_str(), MOVEFILE_REPLACE_EXISTING))
                continue; // a new file starts; waiting writers find the log moved and open it
            notMoved = SystemErrorText(GetLastError());
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(log.get(), bytes.constData(), static_cast<DWORD>(bytes.size()),
                                  &written, nullptr);
        const DWORD error = GetLastError();
        if (!ok)
            fail(error);
        if (written != static_cast<DWORD>(bytes.size()))
            fail(ERROR_DISK_FULL);
        return notMoved;
    }
    fail(ERROR_SHARING_VIOLATION);
}
