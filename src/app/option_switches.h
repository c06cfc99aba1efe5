#pragma once

#include <QObject>

class QCheckBox;
class QRadioButton;
class Dialogs;
class FailureReporter;
class StepGuard;
class StoredOptions;
struct WindowServices;

// Binds the option controls to the stored options: a control that changes, whether a person
// or the program changed it, stores its option at once; an option that changes elsewhere shows
// in its control. Some controls enable, select or hide others.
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
        QCheckBox* stampSwitch;          // Check6, the stamp switch
        QCheckBox* startAtLogOnSwitch;   // Check4, "Windows Startup"
        QCheckBox* startInTraySwitch;    // Check8, "Minimized"
        QCheckBox* watchChangesSwitch;   // "OnChange"
    };

    OptionSwitches(const Controls& controls, StoredOptions& options, const WindowServices& services,
                   QObject* parent = nullptr);

    // While the start-up sequence restores the controls, the log-on box changes nothing.
    void setFormLoading(bool loading) { m_formLoading = loading; }

    // The start-up's steps 206 to 232: the controls show the options as loaded.
    void restoreSettings(StepGuard& guard);

    // Where start at log-on is registered; tests point it at a temporary folder.
    void setAutostartLocation(const QString& executablePath, const QString& configHome);

public Q_SLOTS:
    // Watching changed files switched from elsewhere (the tray menu): stored as the box's
    // click stores it, and shown in the box.
    void switchWatchChanges(bool on);

private:
    // Runs a store of the options; a failure is told at location, as step 100 of its handler.
    template <typename F> void store(const QString& location, F&& change);
    void onZipSwitched(bool ticked);
    void onStampSwitched(bool ticked);
    void onLogOnSwitched(bool ticked);

    Controls m_controls;
    StoredOptions& m_options;
    FailureReporter& m_reporter;
    Dialogs& m_dialogs;
    bool m_formLoading = false;
    QString m_executablePath;
    QString m_configHome;
};
