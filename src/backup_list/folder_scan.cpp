#include "folder_scan.h"

#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/path_routines.h"
#include "core/platform.h"
#include "core/step_guard.h"
#include "core/wildcard.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr QChar kSeparator = separatorOf(PathStyle::Native);
constexpr int kNameLimit = 260;
// Hidden + system folders (with or without the reparse point) are the system's own.
constexpr int kSystemFolder = AttrDirectory | AttrSystem | AttrHidden;
constexpr int kSystemFolderLink = kSystemFolder | AttrReparsePoint;

QString withSeparator(const QString& folder) {
    return folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

QString withoutSeparator(const QString& folder) {
    return folder.endsWith(kSeparator) ? folder.chopped(1) : folder;
}

bool isRootFolder(const QString& folder) {
    // Only a short path can be a drive's or the system's root; or a network share.
    return (folder.size() <= 3 || folder.startsWith(QStringLiteral("\\\\"))) &&
           QFileInfo(folder).isRoot();
}

bool mayDescend(const QString& folder) {
    if (isRootFolder(folder))
        return true;
    // Without the separator, so a link is described as a link and its name is its own.
    const int attributes = FileAttributes(withoutSeparator(folder));
    return attributes != kSystemFolder && attributes != kSystemFolderLink;
}

// A folder that exists and is not the system's own.
bool isEnterable(const QString& folder) {
    return IsFolder(folder) && mayDescend(folder);
}

// A link back to this folder or above it would walk the same folders over and over.
bool linkLeadsBackUp(const QString& folder, const QString& linkPath) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif
    const QString target = QFileInfo(linkPath).canonicalFilePath();
    const QString here = QFileInfo(folder).canonicalFilePath();
    if (target.isEmpty() || here.isEmpty())
        return true;
    const QString above = target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/');
    return here.compare(target, kCase) == 0 || here.startsWith(above, kCase);
}

bool acceptedFolderName(const QString& name) {
    return name.size() < kNameLimit && !HasOddCharacters(name) &&
           !name.contains(QLatin1Char('?')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// Calls take for each regular file of the listing whose name matches pattern; names that are
// not text go to badNames.
template <typename Take>
void forMatchingFiles(const QString& folder, const FolderContents& listing,
                      const WildcardPattern& pattern, QStringList& badNames, Take&& take) {
    for (const FolderEntry& entry : listing.entries) {
        if (!entry.isFile || !pattern.matches(entry.name))
            continue;
        if (entry.exactName)
            take(entry);
        else
            badNames.append(withSeparator(folder) + entry.name);
    }
}
} // namespace

bool HasOddCharacters(const QString& name) {
    bool ascii = true;
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?')
            return true;
        ascii = ascii && code < 128;
    }
    // A character the platform's text cannot represent (a lone surrogate) would become "?".
    return !ascii && QFile::decodeName(QFile::encodeName(name)) != name;
}

namespace {
// One level of the collection, then the levels below it. A folder is examined when it is found,
// so the folders of the levels below are not examined again when they are read or taken in.
void collectLevel(QStringList& folders, bool recurse, ScanContext& context, bool examined) {
    StepGuard guard{FailureLocation::FolderScan, context.reporter};
    const auto collected = [&](const QString& folder, const FolderContents* listing) {
        if (context.collected)
            context.collected(folder, listing);
    };
    QStringList found;
    const QStringList level = folders;
    for (const QString& folder : level) {
        if (context.stopped())
            return;
        if (!IsWithinPathLimit(folder) || (!examined && !isEnterable(folder))) {
            collected(folder, nullptr); // stays in the collection without being read
            continue;
        }
        FolderContents listing;
        guard.step(kReadSubFoldersStep, [&] {
            listing = ReadFolder(folder);
            if (listing.error == ReadError::Other)
                throw Failure(listing.errorText);
        });
        if (listing.error == ReadError::Denied || listing.error == ReadError::NotFound) {
            folders.removeOne(folder);
            continue;
        }
        for (const FolderEntry& entry : std::as_const(listing.entries)) {
            if (!entry.isFolder)
                continue;
            const QString path = folder + entry.name;
            if (!entry.exactName) {
                context.badNames.append(path);
                continue;
            }
            if (!acceptedFolderName(entry.name))
                continue;
            if (entry.isLink && linkLeadsBackUp(folder, path))
                continue;
            // The listing has told that it is a folder; one that the system keeps for itself is
            // neither looked into nor taken into the collection.
            const QString subFolder = path + kSeparator;
            if (mayDescend(subFolder))
                found.append(subFolder);
        }
        collected(folder, &listing);
    }
    if (recurse && !found.isEmpty())
        collectLevel(found, true, context, true);
    folders.append(found);
}
} // namespace

void CollectFolders(QStringList& folders, bool recurse, ScanContext& context) {
    collectLevel(folders, recurse, context, false);
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern, QStringList* badNames) {
    QStringList ignored;
    QStringList names;
    forMatchingFiles(folder, ReadFolder(folder), WildcardPattern(pattern),
                     badNames ? *badNames : ignored,
                     [&](const FolderEntry& file) { names.append(file.name); });
    return names;
}

void ScanFolderTree(const QString& folder, const QString& pattern, ScanContext& context) {
    const WildcardPattern matching(pattern);
    context.collected = [&](const QString& each, const FolderContents* listing) {
        FolderContents unread;
        if (!listing) {
            unread = ReadFolder(each);
            if (unread.error == ReadError::Other)
                context.reporter.report(
                    {FailureLocation::FolderScan, kListFilesStep, unread.errorText});
            listing = &unread;
        }
        // A name holds no separator, so the folder's part is tidied once for all its files.
        const QString prefix = NormalizeBackslashes(withSeparator(each));
        forMatchingFiles(each, *listing, matching, context.badNames, [&](const FolderEntry& file) {
            if (file.name.startsWith(QLatin1Char('~')) || file.hiddenArchiveOnly)
                return;
            QString path;
            path.reserve(prefix.size() + file.name.size());
            context.add(path.append(prefix).append(file.name));
        });
    };
    QStringList folders{withSeparator(folder)};
    CollectFolders(folders, true, context);
    context.collected = nullptr;
}

void ScanDroppedItems(const QStringList& paths, ScanContext& context) {
    for (const QString& path : paths) {
        if (context.stopped())
            return;
        const int attributes = FileAttributes(path);
        if (attributes == -1)
            continue; // gone since it was dragged
        if (attributes & AttrDirectory)
            ScanFolderTree(path, QStringLiteral("*.*"), context);
        else
            context.add(path);
    }
}
