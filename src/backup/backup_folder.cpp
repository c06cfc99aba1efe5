#include "backup_folder.h"

#include "core/path_routines.h"
#include "folder_files.h"

BackupFolder::BackupFolder(const QString& folder, const BackupNameReader& names)
    : m_folder(EnsureTrailingSeparator(folder)) {
    ForEachRegularFile(m_folder, [&](QString&& name) {
        if (std::optional<ReadBackupName> copy = names.readCopyName(name)) {
            m_copies[copy->fileName].append(NamedBackup{std::move(name), copy->stamp});
        } else if (std::optional<NameStamp> archive = names.readArchiveName(name)) {
            m_archives.append(NamedBackup{std::move(name), *archive});
        }
    });
}
