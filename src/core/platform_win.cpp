/*
 * Windows versions of the platform facts: error wording from the system's message tables, folders
 * in native separators, and attributes taken straight from GetFileAttributesW. The temporary and
 * runtime folders are used as named, without the ownership checks made on POSIX.
 */
#include "platform.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <string>

#include <windows.h>

QString DiskFullText() {
    return SystemErrorText(ERROR_DISK_FULL);
}

QString SystemErrorText(unsigned long code) {
    // The English wording where the system has it: it goes into the history log's lines too.
    wchar_t* text = nullptr;
    // US English is tried first. Language 0 then lets the system pick its own wording when no
    // English text is installed, and the loop stops at the first success.
    for (const DWORD language :
         {static_cast<DWORD>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), DWORD{0}}) {
        if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), language,
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr) != 0)
            break;
    }
    // With no message at all, the code is shown as a number, e.g. "Error 5". The system text's
    // trailing line break is trimmed.
    const QString wording =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("Error %1").arg(code);
    LocalFree(text);
    return wording;
}

QString ProgramFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

TemporaryFolder PrivateTemporaryFolder(const QString& systemTemp) {
    // Windows keeps "TEMP" per user already.
    return {QDir::toNativeSeparators(QDir::cleanPath(systemTemp)), {}};
}

TemporaryFolder ResolveTemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        return PrivateTemporaryFolder(QDir::tempPath());
    // The third field records that TEMP named the folder. The default temporary path leaves it
    // false.
    return {QDir::toNativeSeparators(QDir::cleanPath(temp)), {}, true};
}

// The runtime folder is ignored: the result is always the temporary folder systemTemp names.
TemporaryFolder PrivateRuntimeFolder(const QString&, const QString& systemTemp) {
    return PrivateTemporaryFolder(systemTemp);
}

QString ForeignEntryRefusal(const QString& path, EntryKind expected) {
    if (expected == EntryKind::LocalSocket)
        return {}; // a pipe's name is no path in the file system
    const DWORD attributes =
        ::GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return QStringLiteral("it is a folder");
    // A reparse point, such as a link, is refused. Ownership is not checked here.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return QStringLiteral("it is not a regular file");
    return {};
}

QString StateFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return QDir::toNativeSeparators(folder);
}

void RemoveRegularFilesIn(const QString& folder) {
    const std::wstring native = QDir::toNativeSeparators(folder).toStdWString();
    const DWORD folderAttributes = ::GetFileAttributesW(native.c_str());
    // The folder is left alone when it is missing, not a folder, or a reparse point.
    if (folderAttributes == INVALID_FILE_ATTRIBUTES ||
        (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (folderAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((native + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Sub-folders, links and devices stay. "." and ".." carry the directory bit and are
        // skipped too.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                       FILE_ATTRIBUTE_DEVICE)) != 0)
            continue;
        const std::wstring path = native + L"\\" + found.cFileName;
        // A read-only file refuses deletion, so its read-only bit is cleared and deletion is tried
        // once more. Other failures are ignored.
        if (!::DeleteFileW(path.c_str()) && (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
            ::SetFileAttributesW(path.c_str(),
                                 found.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
            ::DeleteFileW(path.c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

int FileAttributes(const QString& path) {
    if (path.isEmpty())
        return -1;
    // The path is passed without converting separators. The raw bits come back unchanged, and the
    // FileAttribute values are the same bits the system uses.
    const DWORD attributes = ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
    return attributes == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int>(attributes);
}

bool ProcessIsRunning(qint64 processId) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    // A process that exists but may not be opened counts as running.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
