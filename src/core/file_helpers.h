#pragma once

#include <QString>

// Quiet file routines shared by the list, the history commands and the close-time clean-up.

// True when the file system can give the path's modification time (files and folders alike).
bool FileExists(const QString& path);

// Deletes a file quietly; the last component may be a wildcard pattern ("*.*"). Read-only files
// go too. Never reports.
void ForceDeleteFile(const QString& path);
