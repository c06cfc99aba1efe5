#include "folder_scan.h"

#include "app/failure.h"
#include "app/helpers.h"
#include "app/platform.h"
#include "app/step_guard.h"
#include "folder_reader.h"
#include "path_routines.h"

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
    return QFileInfo(folder).isRoot();
}

bool mayDescend(const QString& folder) {
    if (isRootFolder(folder))
        return true;
    // Without the separator, so a link is described as a link and its name is its own.
    const int attributes = FileAttributes(withoutSeparator(folder));
    return attributes != kSystemFolder && attributes != kSystemFolderLink;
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

// The entries of folder that match pattern and are regular files. A folder that may not be
// read or is gone gives nothing; any other failure is reported.
QList<FolderEntry> matchingFiles(const QString& folder, const QString& pattern,
                                 QStringList& badNames, FailureReporter* reporter) {
    const FolderContents contents = ReadFolder(folder);
    if (contents.error == ReadError::Other) {
        if (reporter)
            reporter->report({kFolderScanLocation, kListFilesStep, contents.errorText});
        return {};
    }
    const QString prefix = withSeparator(folder);
    const bool everyName = pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
    QList<FolderEntry> files;
    for (const FolderEntry& entry : contents.entries) {
        if (!entry.isFile || (!everyName && !MatchesWildcard(pattern, entry.name)))
            continue;
        if (entry.exactName)
            files.append(entry);
        else
            badNames.append(prefix + entry.name);
    }
    return files;
}
} // namespace

bool HasOddCharacters(const QString& name) {
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?')
            return true;
    }
    // A character the platform's text cannot represent (a lone surrogate) would become "?".
    return QFile::decodeName(QFile::encodeName(name)) != name;
}

void GetSubDirectories2016(QStringList& folders, bool recurse, ScanContext& context) {
    StepGuard guard{kFolderScanLocation, context.reporter};
    QStringList found;
    const QStringList level = folders;
    for (const QString& folder : level) {
        if (context.stopped())
            return;
        if (!IsFolder(folder) || NativePathLength(folder) >= kPathLimit || !mayDescend(folder))
            continue;
        FolderContents contents;
        guard.step(kReadSubFoldersStep, [&] {
            contents = ReadFolder(folder);
            if (contents.error == ReadError::Other)
                throw Failure(contents.errorText);
        });
        if (contents.error == ReadError::Denied || contents.error == ReadError::NotFound) {
            folders.removeOne(folder);
            continue;
        }
        for (const FolderEntry& entry : std::as_const(contents.entries)) {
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
            found.append(path + kSeparator);
        }
    }
    if (recurse && !found.isEmpty())
        GetSubDirectories2016(found, true, context);
    for (const QString& folder : std::as_const(found)) {
        if (IsFolder(folder) && mayDescend(folder))
            folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern, QStringList* badNames) {
    QStringList ignored;
    QStringList names;
    for (const FolderEntry& entry :
         matchingFiles(folder, pattern, badNames ? *badNames : ignored, nullptr))
        names.append(entry.name);
    return names;
}

void ScanFolderTree(const QString& folder, const QString& pattern, ScanContext& context) {
    QStringList folders{withSeparator(folder)};
    GetSubDirectories2016(folders, true, context);
    for (const QString& each : std::as_const(folders)) {
        if (context.stopped())
            return;
        const QString prefix = withoutSeparator(each) + kSeparator;
        for (const FolderEntry& file :
             matchingFiles(each, pattern, context.badNames, &context.reporter)) {
            if (file.name.startsWith(QLatin1Char('~')) || file.hiddenArchiveOnly)
                continue;
            context.add(NormalizeBackslashes(prefix + file.name));
        }
    }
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
