/*
 * Connects each option control to StoredOptions in both directions. A control's toggled signal
 * stores its option through store, which turns a Failure into a report. Each StoredOptions change
 * signal sets the matching control with its signals blocked, so the value is not stored again.
 * restoreSettings sets every control from the loaded options at start-up. The log-on switch also
 * registers or unregisters the program and then shows what is actually registered.
 */
#include "option_switches.h"

#include "app/autostart.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/failure_report.h"
#include "core/product_name.h"
#include "core/step_guard.h"
#include "core/window_services.h"
#include "options/stored_options.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {
// Shows a value that changed elsewhere; the option is stored already.
void showChecked(QAbstractButton* control, bool checked) {
    // Without the blocker, setChecked would emit toggled and run the control's store reaction,
    // writing back the value just stored and, for the log-on switch, registering again.
    const QSignalBlocker blocker(control);
    control->setChecked(checked);
}
} // namespace

OptionSwitches::OptionSwitches(const Controls& controls, StoredOptions& options,
                               const WindowServices& services, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_options(options)
    , m_reporter(services.reporter)
    , m_dialogs(services.dialogs)
    , m_executablePath(QCoreApplication::applicationFilePath())
    , m_configHome(DefaultConfigHome()) {
    const auto whenSelected = [this](QRadioButton* option, const QString& location, auto choose) {
        // A radio button also emits toggled(false) when it loses its selection; acting only on
        // true stores each new choice once.
        connect(option, &QRadioButton::toggled, this, [=, this](bool selected) {
            if (selected)
                store(location, choose);
        });
    };
    whenSelected(m_controls.fixedFolderChoice, FailureLocation::FixedFolderChoice,
                 [this] { m_options.setDestination(DestinationChoice::FixedFolder); });
    whenSelected(m_controls.fileFolderChoice, FailureLocation::FileFolderChoice,
                 [this] { m_options.setDestination(DestinationChoice::FileFolder); });
    whenSelected(m_controls.newFileChoice, FailureLocation::NewFileChoice,
                 [this] { m_options.setStampForm(StampForm::DateAndTime); });
    whenSelected(m_controls.overwriteChoice, FailureLocation::OverwriteChoice,
                 [this] { m_options.setStampForm(StampForm::DateOnly); });
    connect(m_controls.zipSwitch, &QCheckBox::toggled, this, &OptionSwitches::onZipSwitched);
    connect(m_controls.stampSwitch, &QCheckBox::toggled, this, &OptionSwitches::onStampSwitched);
    connect(m_controls.startAtLogOnSwitch, &QCheckBox::toggled, this,
            &OptionSwitches::onLogOnSwitched);
    // The tray switch has no handler of its own; ticked is captured by reference, which holds
    // because store runs the change before this lambda returns.
    connect(m_controls.startInTraySwitch, &QCheckBox::toggled, this, [this](bool ticked) {
        store(FailureLocation::TraySwitch, [&] { m_options.setStartInTray(ticked); });
    });
    connect(m_controls.watchChangesSwitch, &QCheckBox::toggled, this,
            &OptionSwitches::switchWatchChanges);

    // Both buttons are set, so a destination matching neither choice leaves both unselected.
    connect(&m_options, &StoredOptions::destinationChanged, this, [this](DestinationChoice choice) {
        showChecked(m_controls.fixedFolderChoice, choice == DestinationChoice::FixedFolder);
        showChecked(m_controls.fileFolderChoice, choice == DestinationChoice::FileFolder);
    });
    connect(&m_options, &StoredOptions::stampFormChanged, this, [this](StampForm form) {
        showChecked(m_controls.newFileChoice, form == StampForm::DateAndTime);
        showChecked(m_controls.overwriteChoice, form == StampForm::DateOnly);
    });
    connect(&m_options, &StoredOptions::zipModeChanged, m_controls.zipSwitch,
            [this](bool on) { showChecked(m_controls.zipSwitch, on); });
    connect(&m_options, &StoredOptions::stampChanged, m_controls.stampSwitch,
            [this](bool on) { showChecked(m_controls.stampSwitch, on); });
    connect(&m_options, &StoredOptions::startAtLogOnChanged, m_controls.startAtLogOnSwitch,
            [this](bool on) { showChecked(m_controls.startAtLogOnSwitch, on); });
    connect(&m_options, &StoredOptions::startInTrayChanged, m_controls.startInTraySwitch,
            [this](bool on) { showChecked(m_controls.startInTraySwitch, on); });
    connect(&m_options, &StoredOptions::watchChangesChanged, m_controls.watchChangesSwitch,
            [this](bool on) { showChecked(m_controls.watchChangesSwitch, on); });
}

void OptionSwitches::setAutostartLocation(const QString& executablePath,
                                          const QString& configHome) {
    m_executablePath = executablePath;
    m_configHome = configHome;
}

void OptionSwitches::restoreSettings(StepGuard& guard) {
    // Selecting and ticking run the controls' reactions: what they show is stored back.
    guard.step(206, [&] { m_options.requireUsable(Settings::WhereOption); });
    const DestinationChoice destination = m_options.destination();
    // A destination that is neither choice selects no button, so nothing is stored for it.
    if (guard.test(208, [&] { return destination == DestinationChoice::FixedFolder; }))
        guard.step(210, [&] { m_controls.fixedFolderChoice->setChecked(true); });
    else if (guard.test(212, [&] { return destination == DestinationChoice::FileFolder; }))
        guard.step(214, [&] { m_controls.fileFolderChoice->setChecked(true); });

    guard.step(216, [&] { m_options.requireUsable(Settings::BackupOption); });
    // Any stamp form other than DateAndTime selects overwriteChoice, whose reaction then stores
    // DateOnly.
    if (guard.test(218, [&] { return m_options.stampForm() == StampForm::DateAndTime; }))
        guard.step(220, [&] { m_controls.newFileChoice->setChecked(true); });
    else
        guard.step(222, [&] { m_controls.overwriteChoice->setChecked(true); });

    guard.step(224, [&] {
        m_options.requireUsable(Settings::ZipMode);
        m_controls.zipSwitch->setChecked(m_options.zipMode());
    });
    guard.step(226, [&] { m_controls.stampSwitch->setChecked(m_options.stamp()); });
    // While setFormLoading(true) is in force, ticking the log-on box here neither registers nor
    // stores, because onLogOnSwitched returns first.
    guard.step(228, [&] { m_controls.startAtLogOnSwitch->setChecked(m_options.startAtLogOn()); });
    guard.step(230, [&] { m_controls.startInTraySwitch->setChecked(m_options.startInTray()); });
    guard.step(232, [&] { m_controls.watchChangesSwitch->setChecked(m_options.watchChanges()); });
}

template <typename F> void OptionSwitches::store(const QString& location, F&& change) {
    // These reactions have no guard of their own; a setting that cannot be saved is still
    // worth telling, once, in the same report box.
    try {
        // Only Failure is caught; any other exception leaves this call.
        change();
    } catch (const Failure& failure) {
        // Example: a zip switch store that throws is reported with location ZipSwitch, step 100
        // and the Failure's description.
        m_reporter.report({location, 100, failure.description()});
    }
}

void OptionSwitches::onZipSwitched(bool ticked) {
    // A zip goes to the backup folder; the options choose it, and this shows it.
    m_controls.fileFolderChoice->setEnabled(!ticked);
    // The folder choice's enabled state is set before the store, so it follows the box even when
    // storing fails.
    store(FailureLocation::ZipSwitch, [&] { m_options.setZipMode(ticked); });
}

void OptionSwitches::onStampSwitched(bool ticked) {
    // The two stamp forms can be picked only while stamping is on; their enabled states change
    // even if storing fails.
    m_controls.newFileChoice->setEnabled(ticked);
    m_controls.overwriteChoice->setEnabled(ticked);
    store(FailureLocation::StampSwitch, [&] { m_options.setStamp(ticked); });
}

void OptionSwitches::switchWatchChanges(bool on) {
    store(FailureLocation::WatchChangesSwitch, [&] { m_options.setWatchChanges(on); });
}

void OptionSwitches::onLogOnSwitched(bool ticked) {
    // Returns before any registering, showing or storing, so the box's state during loading
    // reaches neither the system nor the options.
    if (m_formLoading)
        return;
    AutostartResult result;
    if (ticked) {
        // The tray switch is shown before registering; if registration fails, the check below
        // hides it again.
        m_controls.startInTraySwitch->setVisible(true);
        result = RegisterAtLogOn(m_executablePath, m_configHome);
    } else {
        // This unticking is not blocked, so the tray switch's own reaction stores start-in-tray as
        // off before the switch is hidden.
        m_controls.startInTraySwitch->setChecked(false);
        m_controls.startInTraySwitch->setVisible(false);
        result = UnregisterAtLogOn(m_configHome);
    }
    // The box and the setting show what is really registered, never a change that failed.
    const bool registered = IsRegisteredAtLogOn(m_configHome);
    // Example: the box is ticked, registration fails and the read-back gives false. The box is
    // then unticked without rerunning this handler, the tray switch is hidden, and false is
    // stored.
    if (registered != ticked) {
        showChecked(m_controls.startAtLogOnSwitch, registered);
        m_controls.startInTraySwitch->setVisible(registered);
    }
    store(FailureLocation::LogOnSwitch, [&] { m_options.setStartAtLogOn(registered); });
    // A failed registration gets its own warning, in addition to any storing failure reported just
    // above.
    if (!result.ok)
        m_dialogs.showWarning(result.error, ApplicationTitle());
}
