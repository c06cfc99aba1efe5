#pragma once

#include <QList>
#include <QString>

// One name found in a folder, described from what the folder listing gives, so that most
// names need no further query of their own.
struct FolderEntry {
    QString name;
    // False when the platform's name cannot be held as text: it would not survive the round
    // trip through QString, so no path built from it would name the same item.
    bool exactName = true;
    bool isFolder = false; // after following a link
    bool isFile = false;   // a regular file, after following a link
    bool isLink = false;
    // The file attribute value is exactly hidden + archive, and nothing else.
    bool hiddenArchiveOnly = false;
};

enum class ReadError {
    None,
    Denied,   // the folder may not be read
    NotFound, // the folder does not exist (any more)
    Other,
};

struct FolderContents {
    QList<FolderEntry> entries; // without "." and ".."
    ReadError error = ReadError::None;
    QString errorText; // the system's wording when error is not None
};

// Reads the names in one folder with the platform's own directory calls.
FolderContents ReadFolder(const QString& folder);

// True when path is shorter than the platform's path limit, kPathLimit.
bool IsWithinPathLimit(const QString& path);
