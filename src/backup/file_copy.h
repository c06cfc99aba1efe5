#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The file-system work of a backup, with the fastest correct path each platform offers. Every
// function that can fail throws Failure with the system's wording.

// Called after each piece of a copy with the bytes copied so far; false abandons the copy.
using CopyProgress = std::function<bool(qint64 bytesCopied)>;

struct CopyResult {
    qint64 bytes = 0;
    bool completed = true;      // false: abandoned through CopyProgress
    bool sourceChanged = false; // the source's size or modification time moved during the copy
};

// What tells whether a file changed since a backup was made of it.
struct FileState {
    bool exists = false;
    bool regular = false;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;  // when the file or its status last changed, where the system tells
    quint64 device = 0;
    quint64 inode = 0;

    // One file, under whatever name: a hard link to a file is that file.
    bool sameFileAs(const FileState& other) const {
        return device == other.device && inode == other.inode;
    }
    // The very same file, untouched since.
    bool operator==(const FileState&) const = default;
};

// How finely a file system keeps times where that cannot be learned: FAT's two seconds, the
// coarsest in common use.
constexpr qint64 kCoarsestTimeResolution = 2'000'000'000;
// How finely the file system that holds path keeps its times, in nanoseconds, told by its kind,
// where it keeps fractions of a second at all; kCoarsestTimeResolution where that cannot be
// learned.
qint64 FinestTimeResolutionOf(const QString& path);

// The state of path, a link followed; exists is false when there is no such file.
FileState StateOf(const QString& path);
// The state of path itself: a symbolic link is not followed and is not regular.
FileState OwnStateOf(const QString& path);

// Copies the regular file source into target, which must not exist yet: a clone where the
// file system offers one, else an in-kernel copy, else a read/write loop. Keeps the source's
// modification time and permission bits. A failed or abandoned copy leaves no target behind.
CopyResult CopyToNewFile(const QString& source, const QString& target,
                         const CopyProgress& progress = {});

// Whether a copy looks at its source's type before it opens it: KnownRegular when the caller
// has just found it to be a regular file.
enum class SourceCheck { LookFirst, KnownRegular };

// New copies that wait, complete but without their final names, in their destination
// folders until one flush has put all of them on disk; only then does each replace an older
// file. Where the file system allows, a waiting copy has no name at all, so a killed run
// leaves nothing behind; otherwise it has a temporary name (temporary_files.h).
class CopyBatch {
public:
    CopyBatch() = default;
    ~CopyBatch(); // drops the copies not put in place
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;

    // How many copies may wait at once (a waiting copy may hold an open file).
    static int capacity();

    struct Added {
        CopyResult copy;
        int slot = -1; // the waiting copy, when copy.completed
    };
    // Copies source (as CopyToNewFile does) into a new file in folder.
    Added add(const QString& source, const QString& folder, const CopyProgress& progress = {},
              SourceCheck check = SourceCheck::LookFirst);
    // Drops the copy in slot.
    void discard(int slot);
    // Puts the content of every waiting copy on disk, once per file system where possible.
    void flush();
    // Gives the copy in slot its final name, replacing the file of that name in one step.
    void install(int slot, const QString& finalPath);
    // A copy for installAll to give its final name.
    struct Placement {
        int slot = -1;
        QString finalPath;
        bool replaces = false; // a file had that name when the run looked
        QString problem;       // why the copy did not get its name; empty when it did
    };
    // Installs each copy as install() does, in the order given.
    void installAll(QList<Placement>& placements);
    // Gives the copy in slot the name finalPath unless a file has it already; false then, and
    // the copy keeps waiting for another name.
    bool installNew(int slot, const QString& finalPath);
    // Drops what is left, for the next batch.
    void clear();

private:
    struct Waiting {
        QString folder;
        QString temporaryPath; // empty for a copy without a name
        qintptr handle = -1;   // the open copy without a name
    };
    // install() of one waiting copy; replaces: a file was seen at finalPath.
    static void place(Waiting& waiting, const QString& finalPath, bool replaces);
    // discard() of one waiting copy.
    static void drop(Waiting& waiting);

    QList<Waiting> m_waiting;
    QSet<QString> m_foldersWithoutClones; // on a file system that has said it cannot clone
};

// Makes target a readable stand-in for the regular file source: a hard link where the file
// system allows one, else a copy. An existing target is replaced, unless it is a link to
// source already. Returns the source's state once target stands for it; an empty state when
// the source changed while it was copied.
FileState LinkOrCopy(const QString& source, const QString& target);

// Renames from over to, in one step.
void RenameOver(const QString& from, const QString& to);

// Renames from to to unless a file has that name already; false then, and from stays.
bool RenameUnlessTaken(const QString& from, const QString& to);

// Starts putting what has been written to path so far on disk, without waiting for it, so that a
// flush later has less left to do. Does nothing where the system has no such call, or when path
// cannot be opened.
void StartWritingToDisk(const QString& path);

// Makes sure the content of each of a few files has reached the disk.
void FlushToDisk(const QStringList& files);

// Replaces the content of path with bytes, every write checked.
void WriteWholeFile(const QString& path, const QByteArray& bytes);

// Removes path; a missing file is no error.
void RemoveFileQuietly(const QString& path);
