#pragma once

#include <QObject>

class Dialogs;
class FailureReporter;
class QAbstractButton;
class QWidget;
struct WindowServices;

// The window's looks and its help: the hand pointer over push buttons, the optional skin, and
// the Help button.
class ChromeController : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QWidget* window;
        QAbstractButton* help; // PushButton11
    };

    ChromeController(const Controls& controls, const WindowServices& services,
                     QObject* parent = nullptr);

    // "x/o.cjs" beside the program, applied as a style sheet when present; throws Failure when
    // it cannot be read.
    void applySkin();
    // "HAND-M.CUR" beside the program as the pointer over push buttons, else the pointing hand.
    void loadHandPointer();

    // The Help message; the contact page is named only when the build gives one.
    static QString helpText(const QString& contactPage = QStringLiteral(TALLOWICK_CONTACT_PAGE));

public Q_SLOTS:
    void showHelp();

private:
    Controls m_controls;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
    QString m_programFolder;
};
