#include "history_log.h"

#include "core/failure.h"

#include <QDir>

#include <windows.h>

void AppendWhole(const QString& path, const QByteArray& bytes) {
    const auto fail = [](DWORD error) { throw Failure(SystemErrorText(error)); };
    // Append-only access makes every write land at the end of the file, whole.
    HANDLE handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail(GetLastError());
    DWORD written = 0;
    const BOOL ok =
        WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!ok)
        fail(error);
    if (written != static_cast<DWORD>(bytes.size()))
        fail(ERROR_DISK_FULL);
}
