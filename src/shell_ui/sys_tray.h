#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The program's own blue "Q" icon, for the window and the tray.
QIcon ProgramIcon();

// The program's icon in the notification area: its tip, its balloons, and the clicks on it.
class cSysTray : public QObject {
    Q_OBJECT
public:
    explicit cSysTray(QObject* parent = nullptr);
    ~cSysTray() override;

    // Whether the icon is wanted in the tray; setting the present value does nothing.
    bool InTray() const { return m_inTray; }
    void setInTray(bool show);

    QString TrayTip() const;
    void setTrayTip(const QString& tip);

    // A null icon is ignored and the present one stays.
    QIcon TrayIcon() const;
    void setTrayIcon(const QIcon& icon);

    // Shows a balloon from the icon for showSeconds (0: as long as the tray's own default).
    // With showOnce, only the first such balloon of this instance is shown.
    void ShowBalloon(const QString& tip, const QString& title, int showSeconds, bool showOnce);
    int onceCount() const { return m_onceCount; }

    QMenu* contextMenu() { return &m_menu; }
    // The menu's switch offers the opposite of the present state.
    void setAutoBackupOn(bool on);

Q_SIGNALS:
    // A click released on the icon (each click of a double click): button 1 is the left
    // button, 2 the right one; id is 0.
    void MouseUp(int button, int id);
    void restoreRequested();
    void backupNowRequested();
    void autoBackupSwitchRequested();
    void exitRequested();
    void messageClicked();

private:
    QSystemTrayIcon* m_icon;
    QMenu m_menu;
    QAction* m_autoBackupSwitch;
    bool m_inTray = false;
    int m_onceCount = 0;
};
