/*
 * Reads the folder's regular files once and sorts each by name into copies grouped by the file
 * they back up, archives and temporaries. With onlyFileName, the prefixes narrow the walk, and
 * temporaries are not gathered.
 */
#include "backup_folder.h"

#include "core/path_routines.h"
#include "folder_files.h"
#include "temporary_files.h"

BackupFolder::BackupFolder(const QString& folder, const BackupNameReader& names,
                           const QString& onlyFileName)
    : m_folder(EnsureTrailingSeparator(folder)) {
    // Every copy's name starts with its file's name and a blank, every archive's with "Backup".
    const QStringList prefixes =
        onlyFileName.isEmpty()
            ? QStringList()
            : QStringList{onlyFileName + QStringLiteral(" "), QStringLiteral("Backup")};
    ForEachRegularFile(
        m_folder,
        [&](QString&& name) {
            // A copy's name is tried before an archive's, so a name that reads as both is kept
            // only as a copy.
            if (std::optional<ReadBackupName> copy = names.readCopyName(name)) {
                // A prefix is not enough: with onlyFileName "a", the name "a b Backup.txt" starts
                // with "a " yet reads as a copy of "a b".
                if (onlyFileName.isEmpty() || copy->fileName == onlyFileName)
                    m_copies[copy->fileName].append(NamedBackup{std::move(name), copy->stamp});
            } else if (std::optional<NameStamp> archive = names.readArchiveName(name)) {
                m_archives.append(NamedBackup{std::move(name), *archive});
            } else if (onlyFileName.isEmpty() && IsTemporaryName(name)) {
                m_temporaries.append(std::move(name));
            }
        },
        prefixes);
}
