/*
 * Finds every backup of one file: copies in the backup folder and in the file's own folder, and
 * the file's member in each archive of the backup folder. VersionSearch holds the file, the
 * options and the file's own state. find reads each folder once, takes copies from both folders
 * and members from the backup folder alone, and records what could not be read as a problem before
 * going on. memberNameOf replays the zip run's unique-name rule to learn the member's name, and
 * holdsOthersOfName flags archives where that name may belong to another entry.
 */
#include "versions.h"

#include "archiver.h"
#include "backup_folder.h"
#include "core/failure.h"
#include "core/path_routines.h"
#include "file_copy.h"
#include "work_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {
// The member a zip run over entries would give file: its own where it is listed, else as if it
// were added at the end.
QString memberNameOf(const QString& file, const QStringList& entries) {
    // The table must see the entries in list order, since each name depends on those before it.
    // With entries /a/x.txt and /b/x.txt and file /b/x.txt, the first gives x.txt and the second
    // gives x_1.txt, which is returned.
    UniqueNameTable names;
    names.reserve(entries.size() + 1);
    // An exact match only: the file spelled otherwise counts as unlisted and is named after all
    // the entries.
    const qsizetype listed = entries.indexOf(file);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString name = names.add(FileNameOf(entries.at(i)));
        if (i == listed)
            return name;
    }
    return names.add(FileNameOf(file));
}

// Whether archive holds the members of more than one entry of file's name: the names the
// unique-name rule gives the first, second, ... file of that name. Then the member may be
// another entry's, whatever the order of the list was when the archive was made.
bool holdsOthersOfName(const QString& file, const QSet<QString>& foldedMembers) {
    UniqueNameTable series;
    int held = 0;
    // The series runs x.txt, x_1.txt, x_1_2.txt and so on, each folded and looked up among the
    // members. It stops at the first one missing and never runs past the member count, and two or
    // more present means the member may be another entry's.
    for (qsizetype i = 0; i < foldedMembers.size(); ++i) {
        if (!foldedMembers.contains(series.add(FileNameOf(file)).toCaseFolded()))
            break;
        ++held;
    }
    return held > 1;
}

// The folder of path with its separator, so that two spellings of a folder are one.
QString canonicalFolder(const QString& folder) {
    // canonicalFilePath is empty for a folder that does not exist, so such a folder keeps its own
    // spelling, and the trailing separator makes /a/b and /a/b/ one key.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return EnsureTrailingSeparator(canonical.isEmpty() ? folder : canonical);
}

class VersionSearch {
public:
    VersionSearch(const QString& file, const BackupOptions& options)
        : m_file(file)
        , m_options(options)
        , m_names(options.locale)
        , m_fileName(FileNameOf(file)) {
        try {
            m_source = OwnStateOf(file);
        } catch (const Failure&) {
            // Unknown: no copy is taken for the file itself.
        }
    }

    VersionList find() {
        // The file's path with its name cut off: its folder, with the separator kept.
        const QString ownFolder = m_file.left(m_file.size() - m_fileName.size());
        QSet<QString> read;
        for (const QString& folder : {m_options.destinationFolder, ownFolder}) {
            if (folder.isEmpty() || m_fileName.isEmpty())
                continue;
            // A folder whose canonical form was already read leaves the set's size as it was and
            // is skipped, so a backup folder that is the file's own folder is not listed twice.
            const qsizetype known = read.size();
            read.insert(canonicalFolder(folder));
            if (read.size() == known)
                continue;
            try {
                // A failure here costs only this folder; the other one is still read.
                const BackupFolder backups(folder, m_names, m_fileName);
                addCopies(backups);
                if (folder == m_options.destinationFolder)
                    addMembers(backups);
            } catch (const Failure& failure) {
                m_list.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(folder), failure.description()));
            }
        }
        // Equal content times fall to the newer name stamp, then to path and member, so the order
        // is the same at each look.
        std::sort(m_list.versions.begin(), m_list.versions.end(),
                  [](const BackupVersion& a, const BackupVersion& b) {
                      if (a.modified != b.modified)
                          return a.modified > b.modified;
                      if (a.stamp != b.stamp)
                          return a.stamp.newerThan(b.stamp);
                      return std::tie(a.path, a.member) < std::tie(b.path, b.member);
                  });
        // Moving out leaves m_list spent, so find serves one call; FindVersions makes a fresh
        // search each time.
        return std::move(m_list);
    }

private:
    void addCopies(const BackupFolder& backups) {
        for (const NamedBackup& copy : backups.copiesOf(m_fileName)) {
            BackupVersion version;
            version.kind =
                copy.stamp.form == StampForm::None ? VersionKind::Plain : VersionKind::Stamped;
            version.path = backups.pathOf(copy);
            version.stamp = copy.stamp;
            try {
                const FileState state = OwnStateOf(version.path);
                // Gone since the listing, a link put in its place, or the file itself.
                if (!state.regular || (m_source.exists && state.device == m_source.device &&
                                       state.inode == m_source.inode))
                    continue;
                version.size = state.size;
                version.modified = state.modified;
            } catch (const Failure& failure) {
                m_list.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(version.path), failure.description()));
                continue;
            }
            m_list.versions.append(std::move(version));
        }
    }

    void addMembers(const BackupFolder& backups) {
        if (backups.archives().isEmpty())
            return;
        const QString member = memberNameOf(m_file, m_options.entries);
        const QString archiver = FindArchiver(m_options.programFolder);
        for (const NamedBackup& archive : backups.archives()) {
            const QString path = backups.pathOf(archive);
            const ArchiveContents contents = ListArchiveMembers(archiver, path, {});
            if (contents.outcome.result != ArchiverOutcome::Result::Success) {
                m_list.problems.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                                    contents.outcome.reason));
                continue;
            }
            QSet<QString> names;
            names.reserve(contents.members.size());
            const ZipMember* found = nullptr;
            for (const ZipMember& zipMember : contents.members) {
                // All names go in folded for holdsOthersOfName, but the member must match in its
                // own case; where several match, found keeps the last.
                names.insert(zipMember.name.toCaseFolded());
                if (zipMember.name == member)
                    found = &zipMember;
            }
            if (!found)
                continue;
            BackupVersion version;
            version.kind = VersionKind::ArchiveMember;
            version.path = path;
            version.member = member;
            version.stamp = archive.stamp;
            version.size = found->size;
            version.modified = found->modified;
            version.mayBeOtherEntry = holdsOthersOfName(m_file, names);
            m_list.versions.append(std::move(version));
        }
    }

    // Both are references, so a VersionSearch must not outlive file or options; FindVersions keeps
    // it a temporary.
    const QString& m_file;
    const BackupOptions& m_options;
    const BackupNameReader m_names;
    const QString m_fileName;
    FileState m_source;
    VersionList m_list;
};
} // namespace

VersionList FindVersions(const QString& file, const BackupOptions& options) {
    return VersionSearch(file, options).find();
}
