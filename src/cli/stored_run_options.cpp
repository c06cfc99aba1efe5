#include "stored_run_options.h"

#include "backup/naming.h"
#include "backup_list/backup_list_model.h"
#include "core/failure.h"
#include "core/platform.h"
#include "core/settings_store.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// A number setting; its failure names the key, as a person has to find it in the file.
qint16 storedNumber(const SettingsStore& settings, const QString& key,
                    const QString& defaultValue) {
    try {
        return toWholeNumber(settings.read(key, defaultValue));
    } catch (const Failure& failure) {
        throw Failure(QStringLiteral("The stored setting \"%1\" cannot be used: %2")
                          .arg(key, failure.description()));
    }
}

QString desktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw Failure(QStringLiteral("The desktop folder is unknown"));
    return QDir::toNativeSeparators(desktop) + QDir::separator();
}
} // namespace

BackupOptions StoredRunOptions(const SettingsStore& settings) {
    BackupOptions options;

    BackupListModel list;
    LoadBackupList(list, settings.read(QStringLiteral("Files")));
    options.entries = list.entries();

    const QString path = settings.contains(QStringLiteral("Path"))
                             ? settings.read(QStringLiteral("Path"))
                             : desktopFolder();
    if (path.size() > kPathLimit)
        throw Failure(QStringLiteral("The stored backup folder is %1 characters long; a path "
                                     "has at most %2")
                          .arg(path.size())
                          .arg(kPathLimit));

    switch (storedNumber(settings, QStringLiteral("WhereOption"), QStringLiteral("2"))) {
    case 1:
        options.destination = DestinationChoice::FixedFolder;
        break;
    case 2:
        options.destination = DestinationChoice::FileFolder;
        break;
    default:
        options.destination = DestinationChoice::None;
    }
    options.stampForm =
        storedNumber(settings, QStringLiteral("Backup Option"), QStringLiteral("1")) == 1
            ? StampForm::DateAndTime
            : StampForm::DateOnly;
    // A ticked zip box also selects the fixed folder, whatever "WhereOption" said before.
    options.zipMode = storedNumber(settings, QStringLiteral("Check1"), QStringLiteral("0")) != 0;
    if (options.zipMode)
        options.destination = DestinationChoice::FixedFolder;
    options.stamp =
        settings.read(QStringLiteral("Include Date"), QStringLiteral("On")) == QLatin1String("On");

    const bool usesFolder =
        options.zipMode || options.destination == DestinationChoice::FixedFolder;
    options.destinationFolder = usesFolder ? EnsureTrailingSeparator(path) : path;
    return options;
}
