#pragma once

#include <QString>

// Which platform's path rules a pure path routine follows.
enum class PathStyle {
    Windows, // "\" separators, drive roots, "\\server\share"
    Posix,   // "/" separators
#ifdef Q_OS_WIN
    Native = Windows,
#else
    Native = Posix,
#endif
};

constexpr QChar separatorOf(PathStyle style) {
    return style == PathStyle::Windows ? QChar(u'\\') : QChar(u'/');
}

// Windows: collapses doubled backslashes in one pass and makes any leading run exactly two
// (a network path). POSIX: collapses every run of "/" to one.
QString NormalizeBackslashes(const QString& path, PathStyle style = PathStyle::Native);

// True when path names a folder (after following links).
bool IsFolder(const QString& path);

// True when path names an existing regular file (after following links). FIFOs, sockets and
// devices are refused: reading one would hang or never end.
bool IsExistingFile(const QString& path);

// The text after the last separator of path; the whole path when it holds none.
QString FileNameOf(const QString& path, PathStyle style = PathStyle::Native);

// The text after the last "." of path (the whole path, not only its name); the whole path
// when it holds no ".".
QString ExtensionOf(const QString& path);

// folder with one separator at its end; an empty folder stays empty.
QString EnsureTrailingSeparator(const QString& folder, PathStyle style = PathStyle::Native);
