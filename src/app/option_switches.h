#pragma once

#include "backup/backup_options.h"
#include "core/setting_keys.h"

#include <QObject>

class QCheckBox;
class QRadioButton;
class Dialogs;
class FailureReporter;
class SettingsStore;
class StepGuard;

// The option controls: each stores its setting the moment it changes, whether a person or the
// program changed it, and some of them enable, select or hide others.
class OptionSwitches : public QObject {
    Q_OBJECT
public:
    // The form's designer names, and the setting each control stores.
    struct Controls {
        QRadioButton* fixedFolderChoice; // Option1, "WhereOption" 1
        QRadioButton* fileFolderChoice;  // Option2, "WhereOption" 2
        QCheckBox* zipSwitch;            // Check1, "Check1"
        QRadioButton* newFileChoice;     // Option3, "Backup Option" 1: date and time stamp
        QRadioButton* overwriteChoice;   // Option4, "Backup Option" 2: date-only stamp
        QCheckBox* stampSwitch;          // Check6, "Include Date"
        QCheckBox* logOnSwitch;          // Check4, "Windows Startup"
        QCheckBox* traySwitch;           // Check8, "Minimized"
    };

    OptionSwitches(const Controls& controls, SettingsStore& settings, FailureReporter& reporter,
                   Dialogs& dialogs, QObject* parent = nullptr);

    // While the start-up sequence restores the controls, the log-on box changes nothing.
    void setFormLoading(bool loading) { m_formLoading = loading; }

    // The start-up's steps 206 to 230.
    void restoreSettings(StepGuard& guard);

    // The run's choices as the controls show them now; reads only.
    void fillRunOptions(BackupOptions& options) const;

    bool startsInTray() const;

    // Where start at log-on is registered; tests point it at a temporary folder.
    void setAutostartLocation(const QString& executablePath, const QString& configHome);

private:
    void store(const QString& location, const Setting& setting, const QString& text);
    void onZipSwitched(bool ticked);
    void onStampSwitched(bool ticked);
    void onLogOnSwitched(bool ticked);

    Controls m_controls;
    SettingsStore& m_settings;
    FailureReporter& m_reporter;
    Dialogs& m_dialogs;
    bool m_formLoading = false;
    QString m_executablePath;
    QString m_configHome;
};
