#include "stored_run_options.h"

#include "backup/naming.h"
#include "backup_list/backup_list_model.h"
#include "core/failure.h"
#include "core/platform.h"
#include "core/settings_store.h"

#include <QCoreApplication>
namespace {
// A number setting; its failure names the key, as a person has to find it in the file.
qint16 storedNumber(const SettingsStore& settings, const Setting& setting) {
    try {
        return toWholeNumber(settings.read(setting));
    } catch (const Failure& failure) {
        throw Failure(QCoreApplication::translate("StoredRunOptions",
                                                  "The stored setting \"%1\" cannot be used: %2")
                          .arg(setting.key, failure.description()));
    }
}
} // namespace

BackupOptions StoredRunOptions(const SettingsStore& settings) {
    BackupOptions options;

    BackupListModel list;
    LoadBackupList(list, settings.read(Settings::Files));
    options.entries = list.entries();

    const QString path =
        settings.contains(Settings::Path) ? settings.read(Settings::Path) : DesktopFolder();
    if (path.size() > kPathLimit)
        throw Failure(QCoreApplication::translate("StoredRunOptions",
                                                  "The stored backup folder is %1 characters "
                                                  "long; a path has at most %2")
                          .arg(path.size())
                          .arg(kPathLimit));

    switch (storedNumber(settings, Settings::WhereOption)) {
    case 1:
        options.destination = DestinationChoice::FixedFolder;
        break;
    case 2:
        options.destination = DestinationChoice::FileFolder;
        break;
    default:
        options.destination = DestinationChoice::None;
    }
    options.stampForm = storedNumber(settings, Settings::BackupOption) == 1 ? StampForm::DateAndTime
                                                                            : StampForm::DateOnly;
    // A ticked zip box also selects the fixed folder, whatever "WhereOption" said before.
    options.zipMode = storedNumber(settings, Settings::ZipMode) != 0;
    if (options.zipMode)
        options.destination = DestinationChoice::FixedFolder;
    options.stamp = settings.read(Settings::IncludeDate) == QLatin1String("On");

    options.destinationFolder = path;
    options.mountRecord = settings.read(Settings::MountedPath);
    return options;
}
