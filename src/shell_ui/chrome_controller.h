#pragma once

#include <QObject>

class Dialogs;
class FailureReporter;
class QAbstractButton;
class QLineEdit;
class QWidget;
class SettingsStore;

// The window's small commands and looks: destination browse, view folder, help, the hand
// pointer over push buttons, and the optional skin.
class ChromeController : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* window;
        QLineEdit* text5;
        QAbstractButton* browse;     // PushButton1
        QAbstractButton* viewFolder; // PushButton2
        QAbstractButton* help;       // PushButton11
    };

    ChromeController(const Controls& controls, SettingsStore& settings, Dialogs& dialogs,
                     FailureReporter& reporter, QString programFolder, QObject* parent = nullptr);

    // "x/o.cjs" beside the program, applied as a style sheet when present; throws Failure when
    // it cannot be read.
    void ApplySkin();
    // "HAND-M.CUR" beside the program as the pointer over push buttons, else the pointing hand.
    void LoadHandPointer();

public Q_SLOTS:
    void chooseDestination();
    void viewDestinationFolder();
    void showHelp();

private:
    Controls m_controls;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
    QString m_programFolder;
};
