#include "option_switches.h"

#include "core/failure_locations.h"

#include "app/autostart.h"
#include "backup/naming.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_report.h"
#include "core/product_name.h"
#include "core/settings_store.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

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
    const auto whenSelected = [this](QRadioButton* option, const QString& location, const char* key,
                                     const char* value) {
        connect(option, &QRadioButton::toggled, this, [=, this](bool selected) {
            if (selected)
                write(location, QLatin1String(key), QLatin1String(value));
        });
    };
    whenSelected(m_controls.option1, FailureLocation::FixedFolderChoice, "WhereOption", "1");
    whenSelected(m_controls.option2, FailureLocation::FileFolderChoice, "WhereOption", "2");
    whenSelected(m_controls.option3, FailureLocation::NewFileChoice, "Backup Option", "1");
    whenSelected(m_controls.option4, FailureLocation::OverwriteChoice, "Backup Option", "2");
    connect(m_controls.check1, &QCheckBox::toggled, this, &OptionSwitches::onCheck1Changed);
    connect(m_controls.check6, &QCheckBox::toggled, this, &OptionSwitches::onCheck6Changed);
    connect(m_controls.check4, &QCheckBox::toggled, this, &OptionSwitches::onCheck4Changed);
    connect(m_controls.check8, &QCheckBox::toggled, this, [this](bool ticked) {
        write(FailureLocation::TraySwitch, QStringLiteral("Minimized"), onOff(ticked));
    });
    connect(m_controls.text5, &QLineEdit::textChanged, this, [this](const QString& text) {
        write(FailureLocation::FolderField, QStringLiteral("Path"), text);
    });
    m_controls.text5->installEventFilter(this);
}

void OptionSwitches::setAutostartLocation(const QString& executablePath,
                                          const QString& configHome) {
    m_executablePath = executablePath;
    m_configHome = configHome;
}

void OptionSwitches::write(const QString& location, const QString& key, const QString& text) {
    // These reactions have no guard of their own; a setting that cannot be saved is still
    // worth telling, once, in the same report box.
    try {
        m_settings.write(key, text);
    } catch (const Failure& failure) {
        m_reporter.report({location, 100, failure.description()});
    }
}

void OptionSwitches::onCheck1Changed(bool ticked) {
    write(FailureLocation::ZipSwitch, QStringLiteral("Check1"),
          ticked ? QStringLiteral("1") : QStringLiteral("0"));
    if (ticked) {
        m_controls.option1->setChecked(true);
        m_controls.option2->setEnabled(false);
    } else {
        m_controls.option2->setEnabled(true);
    }
}

void OptionSwitches::onCheck6Changed(bool ticked) {
    if (ticked) {
        write(FailureLocation::StampSwitch, QStringLiteral("Include Date"), onOff(true));
        m_controls.option3->setEnabled(true);
        m_controls.option4->setEnabled(true);
    } else {
        m_controls.option3->setEnabled(false);
        m_controls.option4->setEnabled(false);
        write(FailureLocation::StampSwitch, QStringLiteral("Include Date"), onOff(false));
    }
}

void OptionSwitches::onCheck4Changed(bool ticked) {
    if (m_formLoading)
        return;
    AutostartResult result;
    if (ticked) {
        m_controls.check8->setVisible(true);
        result = RegisterAtLogOn(m_executablePath, m_configHome);
    } else {
        m_controls.check8->setChecked(false);
        m_controls.check8->setVisible(false);
        result = UnregisterAtLogOn(m_configHome);
    }
    // The box and the setting show what is really registered, never a change that failed.
    const bool registered = IsRegisteredAtLogOn(m_configHome);
    if (registered != ticked) {
        const QSignalBlocker blocker(m_controls.check4);
        m_controls.check4->setChecked(registered);
        m_controls.check8->setVisible(registered);
    }
    write(FailureLocation::LogOnSwitch, QStringLiteral("Windows Startup"), onOff(registered));
    if (!result.ok)
        m_dialogs.showWarning(result.error, ApplicationTitle());
}

void OptionSwitches::fillRunOptions(BackupOptions& options) {
    options.zipMode = m_controls.check1->isChecked();
    options.stamp = m_controls.check6->isChecked();
    options.destination = m_controls.option1->isChecked()   ? DestinationChoice::FixedFolder
                          : m_controls.option2->isChecked() ? DestinationChoice::FileFolder
                                                            : DestinationChoice::None;
    options.stampForm = m_controls.option3->isChecked()   ? StampForm::DateAndTime
                        : m_controls.option4->isChecked() ? StampForm::DateOnly
                                                          : StampForm::None;
    if (options.zipMode || options.destination == DestinationChoice::FixedFolder) {
        const QString text = m_controls.text5->text();
        const QString completed = EnsureTrailingSeparator(text);
        if (completed != text)
            m_controls.text5->setText(completed);
    }
    options.destinationFolder = m_controls.text5->text();
}

bool OptionSwitches::eventFilter(QObject* watched, QEvent* event) {
    // Entering the destination field selects its text, so typing replaces it.
    if (watched == m_controls.text5 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_controls.text5, &QLineEdit::selectAll);
    return QObject::eventFilter(watched, event);
}
