/*
 * Lists a folder with FindFirstFileExW and FindNextFileW, filling each FolderEntry straight from
 * the find record's attributes, so no entry needs a query of its own. A failure to open or
 * continue the search is sorted into a ReadError and given the system's message text by failed.
 * The path limit check compares the UTF-16 length directly.
 */
#include "folder_reader.h"

#include "core/platform.h"

#include <windows.h>

namespace {
FolderContents failed(DWORD error) {
    FolderContents contents;
    switch (error) {
    case ERROR_ACCESS_DENIED:
        contents.error = ReadError::Denied;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
        contents.error = ReadError::NotFound;
        break;
    default:
        contents.error = ReadError::Other;
        break;
    }
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the buffer itself and stores its
    // address through &text, hence the cast and LocalFree. When formatting fails, text stays null
    // and "Error N" is used instead.
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    contents.errorText =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("Error %1").arg(error);
    ::LocalFree(text);
    return contents;
}
} // namespace

FolderContents ReadFolder(const QString& folder) {
    QString pattern = folder;
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    WIN32_FIND_DATAW found{};
    // FindExInfoBasic leaves out the short name, and FIND_FIRST_EX_LARGE_FETCH asks for larger
    // batches per call.
    const HANDLE search =
        ::FindFirstFileExW(reinterpret_cast<const wchar_t*>(pattern.utf16()), FindExInfoBasic,
                           &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return failed(::GetLastError());
    FolderContents contents;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        // In a do-while, continue jumps to the loop condition, so the next record is still
        // fetched.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const DWORD attributes = found.dwFileAttributes;
        FolderEntry entry;
        entry.name = name; // UTF-16 names are held by QString exactly
        entry.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A reparse point that is not a folder, such as a link to a file, counts as a file here.
        entry.isFile = !entry.isFolder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
        // The whole attribute word is compared, so any extra bit, for example read-only, leaves
        // this false.
        entry.hiddenArchiveOnly = attributes == (AttrHidden | AttrArchive);
        contents.entries.append(std::move(entry));
    } while (::FindNextFileW(search, &found));
    // The loop ends at the first failed FindNextFileW. Only ERROR_NO_MORE_FILES means the listing
    // is complete; any other error discards the entries already read.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        return failed(error);
    return contents;
}

bool IsWithinPathLimit(const QString& path) {
    return path.size() < kPathLimit;
}
