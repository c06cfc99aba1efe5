/*
 * Reads every option from the settings store into typed members, and writes each change back to
 * the store through one shared update step. While loading, it records per key the description of
 * any stored text it could not use. Until loadStoredValues() runs, the getters return the members'
 * declared defaults. Each setter clears its key's problem, signals only when the value really
 * changed, and then writes, so a write that throws leaves the new value in use. requireUsable(),
 * runProblems() and limitProblems() all read the problems map that loading fills and the setters
 * empty.
 */
#include "stored_options.h"

#include "core/failure.h"
#include "core/platform.h"
#include "core/settings_store.h"

namespace {
QString onOff(bool on) {
    return on ? Settings::On : Settings::Off;
}

// "WhereOption" and "Backup Option" store the number of the chosen radio button.
QString choiceNumber(DestinationChoice choice) {
    switch (choice) {
    case DestinationChoice::FixedFolder:
        return QStringLiteral("1");
    case DestinationChoice::FileFolder:
        return QStringLiteral("2");
    case DestinationChoice::None:
        break;
    }
    // DestinationChoice::None and any value outside the enum fall through to "0"; loading reads 0,
    // and any other unknown number, back as DestinationChoice::None.
    return QStringLiteral("0");
}

QString formNumber(StampForm form) {
    switch (form) {
    case StampForm::DateAndTime:
        return QStringLiteral("1");
    case StampForm::DateOnly:
        return QStringLiteral("2");
    case StampForm::None:
        break;
    }
    // Loading turns every number but 1 into DateOnly, so a stored StampForm::None ("0") comes back
    // as DateOnly.
    return QStringLiteral("0");
}
} // namespace

StoredOptions::StoredOptions(SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {}

// insert replaces an earlier description under the same key, so only the last problem noted per
// key is kept.
void StoredOptions::noteProblem(const Setting& setting, const QString& description) {
    m_problems.insert(setting.key, description);
}

void StoredOptions::loadStoredValues() {
    // Cleared first, so a reload forgets problems whose stored texts have become usable since the
    // last load.
    m_problems.clear();
    // A number that does not convert leaves fallback in use.
    const auto number = [this](const Setting& setting, int fallback) {
        try {
            // toWholeNumber throws Failure on text it cannot convert; the catch turns that into a
            // noted problem plus the fallback. For example, "WhereOption" holding "x" notes the
            // problem and yields 0, which the switch below maps to None.
            return static_cast<int>(toWholeNumber(m_settings.read(setting)));
        } catch (const Failure& failure) {
            noteProblem(setting, failure.description());
            return fallback;
        }
    };

    const QString folder = m_settings.read(Settings::Path, DesktopFolder());
    // No folder has a longer name; a field would cut such a text and store it cut.
    if (folder.size() > kPathLimit) {
        noteProblem(Settings::Path, tr("The stored backup folder is %1 characters long; a path "
                                       "has at most %2")
                                        .arg(folder.size())
                                        .arg(kPathLimit));
        // The over-long text is not kept: backupFolder() returns empty, and because Path is one of
        // runProblems()' keys, the start-up reports the problem.
        m_backupFolder.clear();
    } else {
        m_backupFolder = folder;
    }

    // An unreadable stored index falls back to the key's own default converted to a number, not to
    // 0.
    m_intervalIndex =
        number(Settings::OftenIndex, toWholeNumber(Settings::OftenIndex.defaultValue));
    const QString autoBackup = m_settings.read(Settings::StartStopState);
    // Any text other than On or Off leaves the value empty, unlike the switches below, which read
    // every text but On as false and note no problem.
    m_autoBackup = autoBackup == Settings::On    ? std::optional<bool>(true)
                   : autoBackup == Settings::Off ? std::optional<bool>(false)
                                                 : std::nullopt;

    switch (number(Settings::WhereOption, 0)) {
    case 1:
        m_destination = DestinationChoice::FixedFolder;
        break;
    case 2:
        m_destination = DestinationChoice::FileFolder;
        break;
    default:
        m_destination = DestinationChoice::None;
    }
    // Only 1 gives DateAndTime; 0, 2 or an unreadable value (fallback 0) all give DateOnly.
    m_stampForm =
        number(Settings::BackupOption, 0) == 1 ? StampForm::DateAndTime : StampForm::DateOnly;
    // Any nonzero number turns zip mode on, not only 1.
    m_zipMode = number(Settings::ZipMode, 0) != 0;
    // Whatever "WhereOption" said, a zip goes to the backup folder.
    if (m_zipMode)
        m_destination = DestinationChoice::FixedFolder;
    m_stamp = m_settings.read(Settings::IncludeDate) == Settings::On;
    m_startAtLogOn = m_settings.read(Settings::StartAtLogOn) == Settings::On;
    m_startInTray = m_settings.read(Settings::StartInTray) == Settings::On;
    m_watchChanges = m_settings.read(Settings::OnChange) == Settings::On;
    m_mountRecord = m_settings.read(Settings::MountedPath);

    // A limit that cannot be read deletes nothing.
    const auto limit = [this](const Setting& setting, int most) {
        QString reason;
        try {
            // Both a text that does not convert and a number outside 0..most end in the same note.
            // For example, "KeepDays" holding 5000 with most 3650 notes "5000 is outside 0 to
            // 3650" and returns 0.
            const int value = toWholeNumber(m_settings.read(setting));
            if (value >= 0 && value <= most)
                return value;
            reason = tr("%1 is outside 0 to %2").arg(value).arg(most);
        } catch (const Failure& failure) {
            reason = failure.description();
        }
        noteProblem(
            setting,
            tr("The stored setting \"%1\" is read as 0, no limit: %2").arg(setting.key, reason));
        return 0;
    };
    m_copyLimits.copies = limit(Settings::KeepCopies, kMostCopies);
    m_copyLimits.days = limit(Settings::KeepDays, kMostDays);
}

void StoredOptions::requireUsable(const Setting& setting) const {
    // Does nothing when loading noted no problem for the key, or when a setter has stored a new
    // value since.
    if (const auto problem = m_problems.constFind(setting.key); problem != m_problems.cend())
        throw Failure(*problem);
}

QList<StoredOptions::Problem> StoredOptions::runProblems() const {
    QList<Problem> problems;
    // A fixed key order, so the report order does not depend on the hash's order. An unreadable
    // interval index is noted too, but it is reported only through requireUsable().
    for (const Setting& setting :
         {Settings::Path, Settings::WhereOption, Settings::BackupOption, Settings::ZipMode}) {
        if (const auto problem = m_problems.constFind(setting.key); problem != m_problems.cend())
            problems.append({setting, *problem});
    }
    return problems;
}

QList<StoredOptions::Problem> StoredOptions::limitProblems() const {
    QList<Problem> problems;
    for (const Setting& setting : {Settings::KeepCopies, Settings::KeepDays}) {
        if (const auto problem = m_problems.constFind(setting.key); problem != m_problems.cend())
            problems.append({setting, *problem});
    }
    return problems;
}

template <typename T, typename Signal>
void StoredOptions::update(T& member, const T& value, const Setting& setting, const QString& text,
                           Signal changed) {
    // Compared before the assignment so the signal reflects a real change. The problem is removed
    // even when the value is unchanged, so storing the value already shown clears a load problem.
    const bool moved = member != value;
    member = value;
    // What is stored now replaces a text that could not be used.
    m_problems.remove(setting.key);
    // Emitted before the write, so listeners see the new value even when the write throws.
    if (moved)
        Q_EMIT(this->*changed)(value);
    m_settings.write(setting, text);
}

void StoredOptions::setDestination(DestinationChoice choice) {
    update(m_destination, choice, Settings::WhereOption, choiceNumber(choice),
           &StoredOptions::destinationChanged);
}

void StoredOptions::setBackupFolder(const QString& folder) {
    update(m_backupFolder, folder, Settings::Path, folder, &StoredOptions::backupFolderChanged);
}

void StoredOptions::setZipMode(bool on) {
    // The Failure from storing zip mode is held so that choosing and storing the backup folder
    // still happens. If setDestination() throws itself, its Failure leaves first and the held one
    // is dropped.
    std::optional<Failure> failure;
    try {
        update(m_zipMode, on, Settings::ZipMode, on ? QStringLiteral("1") : QStringLiteral("0"),
               &StoredOptions::zipModeChanged);
    } catch (const Failure& stored) {
        failure = stored; // the folder is chosen and stored all the same
    }
    // Switching zip off leaves the destination as it is.
    if (on && m_destination != DestinationChoice::FixedFolder)
        setDestination(DestinationChoice::FixedFolder);
    if (failure)
        throw *failure;
}

void StoredOptions::setStamp(bool on) {
    update(m_stamp, on, Settings::IncludeDate, onOff(on), &StoredOptions::stampChanged);
}

void StoredOptions::setStampForm(StampForm form) {
    update(m_stampForm, form, Settings::BackupOption, formNumber(form),
           &StoredOptions::stampFormChanged);
}

void StoredOptions::setIntervalIndex(int index) {
    update(m_intervalIndex, index, Settings::OftenIndex, QString::number(index),
           &StoredOptions::intervalIndexChanged);
}

void StoredOptions::setAutoBackup(bool on) {
    // This setter bypasses update() because the member is optional and the argument is bool. An
    // empty member compares unequal to either value, so the first set after an unreadable load
    // always signals.
    const bool moved = m_autoBackup != on;
    m_autoBackup = on;
    if (moved)
        Q_EMIT autoBackupChanged(on);
    m_settings.write(Settings::StartStopState, onOff(on));
}

void StoredOptions::setStartAtLogOn(bool on) {
    update(m_startAtLogOn, on, Settings::StartAtLogOn, onOff(on),
           &StoredOptions::startAtLogOnChanged);
}

void StoredOptions::setStartInTray(bool on) {
    update(m_startInTray, on, Settings::StartInTray, onOff(on), &StoredOptions::startInTrayChanged);
}

void StoredOptions::setWatchChanges(bool on) {
    update(m_watchChanges, on, Settings::OnChange, onOff(on), &StoredOptions::watchChangesChanged);
}

void StoredOptions::setMountRecord(const QString& record) {
    update(m_mountRecord, record, Settings::MountedPath, record,
           &StoredOptions::mountRecordChanged);
}

void StoredOptions::setCopyLimits(const CopyLimits& limits) {
    const bool moved = m_copyLimits != limits;
    m_copyLimits = limits;
    // Both keys are cleared, and the pair signals once. The copies are written before the days, so
    // if that first write throws, the days are not written.
    m_problems.remove(Settings::KeepCopies.key);
    m_problems.remove(Settings::KeepDays.key);
    if (moved)
        Q_EMIT copyLimitsChanged(limits);
    m_settings.write(Settings::KeepCopies, QString::number(limits.copies));
    m_settings.write(Settings::KeepDays, QString::number(limits.days));
}

BackupOptions StoredOptions::runOptions() const {
    // Copies only what a run uses; the interval, auto backup, start-up switches and watching stay
    // out.
    BackupOptions options;
    options.zipMode = m_zipMode;
    options.stamp = m_stamp;
    options.destination = m_destination;
    options.stampForm = m_stampForm;
    options.destinationFolder = m_backupFolder;
    options.mountRecord = m_mountRecord;
    options.limits = m_copyLimits;
    return options;
}
