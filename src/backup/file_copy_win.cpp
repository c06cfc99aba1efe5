/*
 * Windows side of file copying: looks up file states through handles, copies with CopyFileExW
 * while a callback reports progress, and keeps a batch of finished copies under temporary names
 * until they are renamed into place. A batch is used in order: add copies each source to a
 * temporary name in its folder, flush writes those files to disk, then install, installAll or
 * installNew moves each to its final name. drop deletes whatever temporary name a slot still
 * holds, so clear and the destructor remove the copies that were never installed.
 */
#include "file_copy.h"

#include "core/failure.h"
#include "core/platform.h"
#include "temporary_files.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include <windows.h>

namespace {
[[noreturn]] void throwError(DWORD error) {
    throw Failure(SystemErrorText(error));
}

[[noreturn]] void throwLastError() {
    throwError(GetLastError());
}

// Qt's forward slashes become backslashes before any path reaches a Windows call.
std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

WIN32_FILE_ATTRIBUTE_DATA stateOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        throwLastError();
    return data;
}

// Compares both size halves and the last write time; a change in either means the source was
// written during the copy.
bool sameState(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

struct ProgressContext {
    const CopyProgress* progress;
    qint64 copied = 0;
};

// transferred is the running total, so storing it lets a cancelled copy report how far it got;
// PROGRESS_CANCEL makes CopyFileExW fail with ERROR_REQUEST_ABORTED, and an empty progress never
// cancels.
DWORD CALLBACK onPiece(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER,
                       DWORD, DWORD, HANDLE, HANDLE, LPVOID data) {
    auto* context = static_cast<ProgressContext*>(data);
    context->copied = transferred.QuadPart;
    if (*context->progress && !(*context->progress)(context->copied))
        return PROGRESS_CANCEL;
    return PROGRESS_CONTINUE;
}
qint64 fileTimeOf(const FILETIME& time) {
    // FILETIME counts 100 ns units, so 3 units give 300 ns.
    return ((qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100;
}

// The state of path, through a handle that reads attributes only; exists is false when there is
// no such file. flags may hold FILE_FLAG_OPEN_REPARSE_POINT, to look at a link itself.
FileState stateThrough(const QString& path, DWORD flags) {
    // FILE_FLAG_BACKUP_SEMANTICS lets folders open too, and sharing every mode keeps a file that
    // others hold open within reach.
    HANDLE handle = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {};
        throwError(error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    // The attribute data hold no change time; the basic information does.
    const bool read = GetFileInformationByHandle(handle, &info) &&
                      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
    // The error is read before CloseHandle, which could replace it.
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!read)
        throwError(error);
    FileState state;
    state.exists = true;
    state.regular = !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    // A link looked at itself is marked as a reparse point.
    if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        state.regular = false;
    // The halves join into one count: high 1, low 5 gives 4,294,967,301 bytes.
    state.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.modified = fileTimeOf(info.ftLastWriteTime);
    // ChangeTime is already in 100 ns units, like FILETIME.
    state.changed = basic.ChangeTime.QuadPart * 100;
    state.device = info.dwVolumeSerialNumber;
    state.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return state;
}
} // namespace

FileState StateOf(const QString& path) {
    return stateThrough(path, 0);
}

FileState OwnStateOf(const QString& path) {
    return stateThrough(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

qint64 FinestTimeResolutionOf(const QString& path) {
    wchar_t volume[MAX_PATH + 1] = {};
    wchar_t system[MAX_PATH + 1] = {};
    if (GetVolumePathNameW(wide(path).c_str(), volume, MAX_PATH + 1) &&
        GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, system,
                              MAX_PATH + 1)) {
        const QString kind = QString::fromWCharArray(system);
        // These keep times in units of 100 ns.
        if (kind == QLatin1String("NTFS") || kind == QLatin1String("ReFS"))
            return 100;
    }
    // A failed lookup or any other file system gets the coarsest resolution.
    return kCoarsestTimeResolution;
}

CopyResult CopyToNewFile(const QString& source, const QString& target,
                         const CopyProgress& progress) {
    const std::wstring from = wide(source);
    const std::wstring to = wide(target);
    // Taken before the copy so that it can be compared with the source afterwards.
    const WIN32_FILE_ATTRIBUTE_DATA before = stateOf(from);
    if (before.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        throw Failure(QStringLiteral("not a regular file"));
    ProgressContext context{&progress};
    // CopyFileEx keeps the modification time and attributes and removes a partial target.
    if (!CopyFileExW(from.c_str(), to.c_str(), onPiece, &context, nullptr,
                     COPY_FILE_FAIL_IF_EXISTS)) {
        const DWORD error = GetLastError();
        // A failed or cancelled copy may have left a target; the error was saved first because
        // DeleteFileW can change it.
        DeleteFileW(to.c_str());
        // Cancelling is not a failure: the result carries the bytes the callback last saw.
        if (error == ERROR_REQUEST_ABORTED)
            return CopyResult{context.copied, false, false};
        throwError(error);
    }
    CopyResult result;
    // The size seen before the copy is reported, not the callback's count.
    result.bytes = (qint64(before.nFileSizeHigh) << 32) | before.nFileSizeLow;
    result.sourceChanged = !sameState(before, stateOf(from));
    return result;
}

CopyBatch::~CopyBatch() {
    clear();
}

int CopyBatch::capacity() {
    // Nothing here is limited by descriptors, so the batch size is fixed.
    return 1000; // waiting copies have names here and hold no open file
}

CopyBatch::Added CopyBatch::add(const QString& source, const QString& folder,
                                const CopyProgress& progress, SourceCheck) {
    const QString temporary = NewTemporaryPath(folder);
    Added added;
    added.copy = CopyToNewFile(source, temporary, progress);
    // An unfinished copy gets no slot; CopyToNewFile has already deleted its file.
    if (!added.copy.completed)
        return added;
    added.slot = static_cast<int>(m_waiting.size());
    // The handle stays -1 because no file is held open on Windows.
    m_waiting.append(Waiting{folder, temporary, -1});
    return added;
}

void CopyBatch::discard(int slot) {
    drop(m_waiting[slot]);
}

// Clearing the path makes a second drop do nothing, and a slot whose rename succeeded has an empty
// path, so its installed file is never deleted.
void CopyBatch::drop(Waiting& waiting) {
    if (!waiting.temporaryPath.isEmpty())
        DeleteFileW(wide(std::exchange(waiting.temporaryPath, {})).c_str());
}

// Every waiting file is flushed before any is renamed, so a final name never points at data not
// yet on disk.
void CopyBatch::flush() {
    QStringList files;
    for (const Waiting& waiting : std::as_const(m_waiting))
        if (!waiting.temporaryPath.isEmpty())
            files.append(waiting.temporaryPath);
    FlushToDisk(files);
}

void CopyBatch::install(int slot, const QString& finalPath) {
    place(m_waiting[slot], finalPath, false);
}

// replaces is not needed here: MOVEFILE_REPLACE_EXISTING takes over a name whether or not a file
// holds it.
void CopyBatch::place(Waiting& waiting, const QString& finalPath, bool) {
    try {
        RenameOver(waiting.temporaryPath, finalPath);
        waiting.temporaryPath.clear();
    } catch (...) {
        drop(waiting);
        throw;
    }
}

// A Failure is kept in its placement and the loop goes on to the next one; any other exception
// ends the loop.
void CopyBatch::installAll(QList<Placement>& placements) {
    for (Placement& placement : placements) {
        try {
            place(m_waiting[placement.slot], placement.finalPath, placement.replaces);
        } catch (const Failure& failure) {
            placement.problem = failure.description();
        }
    }
}

bool CopyBatch::installNew(int slot, const QString& finalPath) {
    Waiting& waiting = m_waiting[slot];
    try {
        // When the name is taken the temporary file is kept, so the caller can still install or
        // discard the slot.
        if (!RenameUnlessTaken(waiting.temporaryPath, finalPath))
            return false;
    } catch (...) {
        discard(slot);
        throw;
    }
    // Emptied so that a later discard of this slot leaves the installed file alone.
    waiting.temporaryPath.clear();
    return true;
}

void CopyBatch::clear() {
    for (int slot = 0; slot < m_waiting.size(); ++slot)
        discard(slot);
    m_waiting.clear();
}

FileState LinkOrCopy(const QString& source, const QString& target) {
    const std::wstring to = wide(target);
    if (stateOf(wide(source)).dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        throw Failure(QStringLiteral("not a regular file"));
    // A file already at the target would make both the link and the copy fail, so it is deleted
    // first and a failure to do so is ignored.
    DeleteFileW(to.c_str());
    // The copy runs only when the link fails; a source that changed during the copy returns an
    // empty state.
    if (!CreateHardLinkW(to.c_str(), wide(source).c_str(), nullptr) &&
        CopyToNewFile(source, target).sourceChanged)
        return {};
    return StateOf(source);
}

void RenameOver(const QString& from, const QString& to) {
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on disk.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throwLastError();
}

bool RenameUnlessTaken(const QString& from, const QString& to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target fails the move with one of the two
    // errors below.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    throwError(error);
}

void StartWritingToDisk(const QString&) {
    // Windows has no such call; FlushToDisk does all of it.
}

void FlushToDisk(const QStringList& files) {
    // Flushing a whole volume needs administrator rights, so each file is flushed.
    for (const QString& file : files) {
        // FlushFileBuffers needs a handle with write access; sharing only reads means a file
        // someone else has open for writing cannot be flushed.
        HANDLE handle = CreateFileW(wide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            throwLastError();
        const BOOL flushed = FlushFileBuffers(handle);
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (!flushed)
            throwError(error);
    }
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    // CREATE_ALWAYS empties a file already at the name, and no sharing keeps others out while it
    // is written.
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throwLastError();
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        // WriteFile takes a DWORD count, so the bytes go in pieces of at most 1 GiB: 3 GiB takes
        // three writes.
        const DWORD piece = static_cast<DWORD>(qMin<qint64>(left, 1 << 30));
        if (!WriteFile(handle, data, piece, &written, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(handle);
            throwError(error);
        }
        data += written;
        left -= written;
    }
    // A failed close is reported, since writes may not all have reached the file.
    if (!CloseHandle(handle))
        throwLastError();
}

void RemoveFileQuietly(const QString& path) {
    DeleteFileW(wide(path).c_str());
}
