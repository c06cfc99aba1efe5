#pragma once

#include <QString>

// Facts about the platform the program runs on. Platform code takes its locations as
// parameters so tests can point it at a temporary folder.

// The system's own wording of an error number (errno on POSIX, GetLastError on Windows).
QString SystemErrorText(unsigned long code);
// The system's wording of a full disk.
QString DiskFullText();

// The user's desktop folder with a trailing separator: where backups go until a folder is
// chosen. Throws Failure when the system names none.
QString DesktopFolder();

// The folder that holds the executable, without a trailing separator.
QString ProgramFolder();

// The folder named by "TEMP", or a private per-user folder when it is not set. A "TEMP" that
// others can write to (sticky, open to the group or others, or another user's) is not used
// itself: its private per-user folder is, so nobody can plant a link or a file in our way.
struct TemporaryFolder {
    QString path;             // without a trailing separator; empty when refused
    QString error;            // why it cannot be used; empty when it can
    bool namedByTemp = false; // "TEMP" is set, so the history log goes here too
    bool usable() const { return error.isEmpty() && !path.isEmpty(); }
};
TemporaryFolder ResolveTemporaryFolder();

// The private folder below systemTemp: created 0700 when missing, refused when it is a
// symlink, not a directory, not owned by this user, or open to others.
TemporaryFolder PrivateTemporaryFolder(const QString& systemTemp);

// The folder where this user's running copies meet (their socket and lock): runtimeFolder
// ($XDG_RUNTIME_DIR) when it is this user's own folder, closed to others and writable, else the
// private folder below systemTemp, refused as PrivateTemporaryFolder refuses it.
TemporaryFolder PrivateRuntimeFolder(const QString& runtimeFolder, const QString& systemTemp);

// Why what stands at path is not this user's own entry of the expected kind, in a few English
// words for standard error; empty when it is, or when nothing stands there.
enum class EntryKind { LocalSocket, RegularFile };
QString ForeignEntryRefusal(const QString& path, EntryKind expected);

// The folder where this user's lasting program state is kept: $XDG_STATE_HOME/tallowick
// (default ~/.local/state/tallowick), created 0700 when missing. Creation problems show up
// when the folder is written to.
QString StateFolder();

// Removes the regular files directly in folder and nothing else: the folder is never reached
// through a symbolic link, and links, sub-folders and special files in it stay.
void RemoveRegularFilesIn(const QString& folder);

// Classic file attribute bits. Emulated on POSIX: hidden = name starts with ".", archive = a
// regular file, read-only = no owner write bit; system is never set.
enum FileAttribute : int {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrDirectory = 16,
    AttrArchive = 32,
    AttrReparsePoint = 1024,
};
// The attribute bits of path, or -1 when they cannot be read.
int FileAttributes(const QString& path);

// The longest path the platform takes.
constexpr int kPathLimit =
#ifdef Q_OS_WIN
    260;
#else
    4096;
#endif

// True while a process with this id runs on this machine.
bool ProcessIsRunning(qint64 processId);
