#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The program's own blue "Q" icon, for the window and the tray.
QIcon ProgramIcon();

// The program's icon in the notification area (the form's tray control): its tip, its
// balloons, its menu and the clicks on it.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the icon is wanted in the tray; setting the present value does nothing.
    bool isInTray() const { return m_inTray; }
    void setInTray(bool show);

    QString toolTip() const;
    void setToolTip(const QString& tip);

    // A null icon is ignored and the present one stays.
    QIcon icon() const;
    void setIcon(const QIcon& icon);

    // Shows a balloon from the icon for showSeconds (0: as long as the tray's own default).
    // With showOnce, only the first such balloon of this instance is shown.
    void showBalloon(const QString& tip, const QString& title, int showSeconds, bool showOnce);

    QMenu* contextMenu() { return &m_menu; }
    // The menu's switch offers the opposite of the present state.
    void setAutoBackupOn(bool on);

Q_SIGNALS:
    // A click released on the icon with the left button (each click of a double click), or
    // with the right one.
    void leftClicked();
    void rightClicked();
    void restoreRequested();
    void backupNowRequested();
    void autoBackupSwitchRequested();
    void exitRequested();
    void messageClicked();

public:
    // What tests look at besides the signals: how many show-once balloons were shown.
    struct TestSeam {
        int onceCount;
    };
    TestSeam testSeam() const { return {m_onceCount}; }

private:
    QSystemTrayIcon* m_icon;
    QMenu m_menu;
    QAction* m_autoBackupSwitch;
    bool m_inTray = false;
    int m_onceCount = 0;
};
