#pragma once

#include <QSet>
#include <QString>

// The zip run's working files in the temporary folder, shared by every running copy of the
// program: the work folder with the gathered files, the list file, and the lock that keeps
// two runs (or a run and the close-time clean-up) from using them at once.
QString ZipWorkFolder(const QString& temporaryFolder);
QString ArchiveListFile(const QString& temporaryFolder);
QString WorkFolderLockPath(const QString& temporaryFolder);
// Where members of an earlier archive are put back on disk, to be packed again.
QString KeptMembersFolder(const QString& temporaryFolder);

// The close-time clean-up: empties the work folder unless another running copy holds its
// lock. Removes regular files only and follows no link.
void CleanUpWorkFolder(const QString& temporaryFolder);

// Whether the archiver can be handed path itself, without a link in the work folder: an
// absolute POSIX path whose file name is memberName already, and no part of it holds what the
// list file or the archiver would read otherwise ("*", "?", "\\", control characters, a blank at
// either end of a name, a dot at its end).
bool PackableInPlace(const QString& path, const QString& memberName);

// Gives every gathered file a name of its own in the work folder: a taken name becomes
// a_1.txt, then a_1_2.txt, and so on. Names compare without regard to letter case, so they stay
// apart on a file system that ignores it; "*" and "?" (which the archiver reads as wildcards),
// control characters, blanks at either end and dots at the end (which list files and some
// file systems drop) become "_".
class UniqueNameTable {
public:
    QString add(const QString& fileName);
    void reserve(qsizetype names) { m_taken.reserve(names); }

private:
    QSet<QString> m_taken; // case-folded
};
