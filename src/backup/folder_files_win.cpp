/*
 * Lists "folder\*" with FindFirstFileExW, skipping directories, reparse points and devices, then
 * passes on the names that start with one of the prefixes, matched case-sensitively. A missing
 * file or path yields no names; any other failure is thrown as Failure.
 */
#include "folder_files.h"

#include "core/failure.h"
#include "core/platform.h"

#include <QDir>

#include <algorithm>

#include <windows.h>

void ForEachRegularFile(const QString& folder, const std::function<void(QString&& name)>& onFile,
                        const QStringList& prefixes) {
    const std::wstring pattern =
        QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("*"))).toStdWString();
    WIN32_FIND_DATAW found{};
    // Basic info leaves out short names; large fetch reads more entries per call.
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return;
        throw Failure(SystemErrorText(error));
    }
    constexpr DWORD notRegular =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    do {
        // continue in a do-while goes to its condition, so FindNextFileW still runs.
        if (found.dwFileAttributes & notRegular)
            continue;
        QString name = QString::fromWCharArray(found.cFileName);
        if (prefixes.isEmpty() ||
            std::any_of(prefixes.cbegin(), prefixes.cend(),
                        [&](const QString& prefix) { return name.startsWith(prefix); }))
            onFile(std::move(name));
    } while (FindNextFileW(find, &found));
    // The loop ends when FindNextFileW fails; only ERROR_NO_MORE_FILES is its normal end.
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
        throw Failure(SystemErrorText(error));
}
