#pragma once

#include "backup/backup_options.h"

#include <QObject>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class Dialogs;
class FailureReporter;
class SettingsStore;

// The option controls: each writes its setting the moment it changes, whether a person or the
// program changed it, and some of them enable, select or hide others.
class OptionSwitches : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QRadioButton* option1; // fixed destination folder
        QRadioButton* option2; // each file's own folder
        QLineEdit* text5;      // destination folder text
        QCheckBox* check1;     // one zip file
        QRadioButton* option3; // stamp with date and time
        QRadioButton* option4; // stamp with the date only
        QCheckBox* check6;     // include a stamp
        QCheckBox* check4;     // start at log-on
        QCheckBox* check8;     // start in the tray
    };

    OptionSwitches(const Controls& controls, SettingsStore& settings, FailureReporter& reporter,
                   Dialogs& dialogs, QObject* parent = nullptr);

    // While the start-up sequence restores the controls, the log-on box changes nothing.
    void setFormLoading(bool loading) { m_formLoading = loading; }

    // The options of a backup run as the controls show them now. The destination text gets
    // its trailing separator first, which stores "Path" again.
    void fillRunOptions(BackupOptions& options);

    // Where start at log-on is registered; tests point it at a temporary folder.
    void setAutostartLocation(const QString& executablePath, const QString& configHome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write(const QString& location, const QString& key, const QString& text);
    void onCheck1Changed(bool ticked);
    void onCheck6Changed(bool ticked);
    void onCheck4Changed(bool ticked);

    Controls m_controls;
    SettingsStore& m_settings;
    FailureReporter& m_reporter;
    Dialogs& m_dialogs;
    bool m_formLoading = false;
    QString m_executablePath;
    QString m_configHome;
};
