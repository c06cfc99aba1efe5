#pragma once

#include "core/failure_report.h"
#include "folder_reader.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <utility>

// Step numbers of the scan in its failure reports.
enum FolderScanStep {
    kReadSubFoldersStep = 110,
    kListFilesStep = 116,
};

// What one scan needs besides its folders, and what it gathers on the way.
struct ScanContext {
    ScanContext(FailureReporter& reporter, std::function<void(const QString& path)> add,
                const std::atomic_bool* stop = nullptr)
        : reporter(reporter)
        , add(std::move(add))
        , stop(stop) {}

    FailureReporter& reporter;
    // Receives every accepted file path, in order.
    std::function<void(const QString& path)> add;
    // Paths whose names cannot be held as text; they are refused, never skipped silently.
    QStringList badNames;
    // Set from another thread to end the scan early.
    const std::atomic_bool* stop = nullptr;
    // Told of each folder of the collection, in collection order, as soon as its place there
    // is certain, with its listing when the scan has read it; so the files of a folder can be
    // taken at once and no folder is read twice.
    std::function<void(const QString& folder, const FolderContents* listing)> collected;

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

// True when a folder name holds a character the scan refuses: a control character, "?", or a
// character the platform's narrow text cannot represent.
bool HasOddCharacters(const QString& name);

// Grows folders (each ending with the separator) in place, breadth-first: the folders given,
// then every descendant folder that passes the filters, one level after the other. A folder
// that may not be read or no longer exists is removed, so none of its files is taken.
void CollectFolders(QStringList& folders, bool recurse, ScanContext& context);

// The names of the regular files (links followed) in folder, not in its sub-folders, that
// match the wildcard pattern, letter case aside; hidden files included. Names that cannot be
// held as text are added to badNames as full paths.
QStringList ListFolderFiles(const QString& folder, const QString& pattern,
                            QStringList* badNames = nullptr);

// Adds every file of folder's tree that matches pattern, except names that begin with "~"
// and files whose attributes are exactly hidden + archive.
void ScanFolderTree(const QString& folder, const QString& pattern, ScanContext& context);

// Adds dropped items in their order: a folder's tree with every extension, anything else
// unchanged; an item that is gone adds nothing.
void ScanDroppedItems(const QStringList& paths, ScanContext& context);
