#include "option_switches.h"

#include "core/failure_locations.h"

#include "app/autostart.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_report.h"
#include "core/product_name.h"
#include "core/settings_store.h"
#include "core/step_guard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {
QString onOff(bool on) {
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}
} // namespace

OptionSwitches::OptionSwitches(const Controls& controls, SettingsStore& settings,
                               FailureReporter& reporter, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_settings(settings)
    , m_reporter(reporter)
    , m_dialogs(dialogs)
    , m_executablePath(QCoreApplication::applicationFilePath())
    , m_configHome(DefaultConfigHome()) {
    const auto whenSelected = [this](QRadioButton* option, const QString& location,
                                     const Setting& setting, const QString& value) {
        connect(option, &QRadioButton::toggled, this, [=, this](bool selected) {
            if (selected)
                store(location, setting, value);
        });
    };
    whenSelected(m_controls.fixedFolderChoice, FailureLocation::FixedFolderChoice,
                 Settings::WhereOption, QStringLiteral("1"));
    whenSelected(m_controls.fileFolderChoice, FailureLocation::FileFolderChoice,
                 Settings::WhereOption, QStringLiteral("2"));
    whenSelected(m_controls.newFileChoice, FailureLocation::NewFileChoice, Settings::BackupOption,
                 QStringLiteral("1"));
    whenSelected(m_controls.overwriteChoice, FailureLocation::OverwriteChoice,
                 Settings::BackupOption, QStringLiteral("2"));
    connect(m_controls.zipSwitch, &QCheckBox::toggled, this, &OptionSwitches::onZipSwitched);
    connect(m_controls.stampSwitch, &QCheckBox::toggled, this, &OptionSwitches::onStampSwitched);
    connect(m_controls.logOnSwitch, &QCheckBox::toggled, this, &OptionSwitches::onLogOnSwitched);
    connect(m_controls.traySwitch, &QCheckBox::toggled, this, [this](bool ticked) {
        store(FailureLocation::TraySwitch, Settings::StartInTray, onOff(ticked));
    });
}

void OptionSwitches::setAutostartLocation(const QString& executablePath,
                                          const QString& configHome) {
    m_executablePath = executablePath;
    m_configHome = configHome;
}

void OptionSwitches::restoreSettings(StepGuard& guard) {
    int whereOption = 0;
    guard.step(206, [&] { whereOption = toWholeNumber(m_settings.read(Settings::WhereOption)); });
    if (guard.test(208, [&] { return whereOption == 1; }))
        guard.step(210, [&] { m_controls.fixedFolderChoice->setChecked(true); });
    else if (guard.test(212, [&] { return whereOption == 2; }))
        guard.step(214, [&] { m_controls.fileFolderChoice->setChecked(true); });

    int backupOption = 0;
    guard.step(216, [&] { backupOption = toWholeNumber(m_settings.read(Settings::BackupOption)); });
    if (guard.test(218, [&] { return backupOption == 1; }))
        guard.step(220, [&] { m_controls.newFileChoice->setChecked(true); });
    else
        guard.step(222, [&] { m_controls.overwriteChoice->setChecked(true); });

    guard.step(224, [&] {
        m_controls.zipSwitch->setChecked(toWholeNumber(m_settings.read(Settings::ZipMode)) != 0);
    });
    guard.step(226, [&] {
        m_controls.stampSwitch->setChecked(m_settings.read(Settings::IncludeDate) ==
                                           QLatin1String("On"));
    });
    guard.step(228, [&] {
        m_controls.logOnSwitch->setChecked(m_settings.read(Settings::StartAtLogOn) ==
                                           QLatin1String("On"));
    });
    guard.step(230, [&] {
        m_controls.traySwitch->setChecked(m_settings.read(Settings::StartInTray) ==
                                          QLatin1String("On"));
    });
}

void OptionSwitches::store(const QString& location, const Setting& setting, const QString& text) {
    // These reactions have no guard of their own; a setting that cannot be saved is still
    // worth telling, once, in the same report box.
    try {
        m_settings.write(setting, text);
    } catch (const Failure& failure) {
        m_reporter.report({location, 100, failure.description()});
    }
}

void OptionSwitches::onZipSwitched(bool ticked) {
    store(FailureLocation::ZipSwitch, Settings::ZipMode,
          ticked ? QStringLiteral("1") : QStringLiteral("0"));
    if (ticked) {
        m_controls.fixedFolderChoice->setChecked(true);
        m_controls.fileFolderChoice->setEnabled(false);
    } else {
        m_controls.fileFolderChoice->setEnabled(true);
    }
}

void OptionSwitches::onStampSwitched(bool ticked) {
    if (ticked) {
        store(FailureLocation::StampSwitch, Settings::IncludeDate, onOff(true));
        m_controls.newFileChoice->setEnabled(true);
        m_controls.overwriteChoice->setEnabled(true);
    } else {
        m_controls.newFileChoice->setEnabled(false);
        m_controls.overwriteChoice->setEnabled(false);
        store(FailureLocation::StampSwitch, Settings::IncludeDate, onOff(false));
    }
}

void OptionSwitches::onLogOnSwitched(bool ticked) {
    if (m_formLoading)
        return;
    AutostartResult result;
    if (ticked) {
        m_controls.traySwitch->setVisible(true);
        result = RegisterAtLogOn(m_executablePath, m_configHome);
    } else {
        m_controls.traySwitch->setChecked(false);
        m_controls.traySwitch->setVisible(false);
        result = UnregisterAtLogOn(m_configHome);
    }
    // The box and the setting show what is really registered, never a change that failed.
    const bool registered = IsRegisteredAtLogOn(m_configHome);
    if (registered != ticked) {
        const QSignalBlocker blocker(m_controls.logOnSwitch);
        m_controls.logOnSwitch->setChecked(registered);
        m_controls.traySwitch->setVisible(registered);
    }
    store(FailureLocation::LogOnSwitch, Settings::StartAtLogOn, onOff(registered));
    if (!result.ok)
        m_dialogs.showWarning(result.error, ApplicationTitle());
}

void OptionSwitches::fillRunOptions(BackupOptions& options) const {
    options.zipMode = m_controls.zipSwitch->isChecked();
    options.stamp = m_controls.stampSwitch->isChecked();
    options.destination = m_controls.fixedFolderChoice->isChecked() ? DestinationChoice::FixedFolder
                          : m_controls.fileFolderChoice->isChecked() ? DestinationChoice::FileFolder
                                                                     : DestinationChoice::None;
    options.stampForm = m_controls.newFileChoice->isChecked()     ? StampForm::DateAndTime
                        : m_controls.overwriteChoice->isChecked() ? StampForm::DateOnly
                                                                  : StampForm::None;
}

bool OptionSwitches::startsInTray() const {
    return m_controls.traySwitch->isChecked();
}
