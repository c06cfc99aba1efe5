#pragma once

#include <QObject>
#include <QString>

class Dialogs;
class FailureReporter;
class QAbstractButton;
class QLineEdit;
class SettingsStore;
class StepGuard;
class StoredOptions;
struct WindowServices;

// The backup folder: its text box (the form's "Text5"), bound to the stored option, the button
// that picks a folder ("PushButton1") and the one that opens it ("PushButton2"). The one owner
// of the setting "LastFolderDot", the folder last picked.
class BackupFolderField : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QLineEdit* folderText;
        QAbstractButton* browse;
        QAbstractButton* view;
    };

    BackupFolderField(const Controls& controls, StoredOptions& options,
                      const WindowServices& services, QObject* parent = nullptr);

    // The start-up's step 146: the stored folder, else the desktop folder.
    void restoreSettings(StepGuard& guard);

    // The folder as the field shows it; a typed or chosen folder ends in a separator.
    QString folder() const;

public Q_SLOTS:
    void browse();
    void viewFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void store(const QString& text);
    void completeTypedFolder();

    Controls m_controls;
    StoredOptions& m_options;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    FailureReporter& m_reporter;
};
