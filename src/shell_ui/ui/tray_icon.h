#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The program's own blue "Q" icon, for the window and the tray.
QIcon ProgramIcon();
// The same icon with a warning mark: the last backup had problems.
QIcon ProgramWarningIcon();

// The program's icon in the notification area (the form's tray control): its tip, its
// balloons, its menu and the clicks on it.
//
// The icon itself is made only when it is first wanted in the tray: making it asks the session
// bus for a tray host, and a host that hangs holds up whoever asks.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the icon is wanted in the tray; setting the present value does nothing.
    bool isInTray() const { return m_inTray; }
    void setInTray(bool show);
    // Holds the icon back until window has been painted once, so that the window is on the
    // screen before anything waits for the tray; a balloon makes the icon at once.
    void holdBackUntilPainted(QWidget& window);

    // The tip's first line, the program's name; the schedule and the last result follow it.
    QString toolTip() const;
    void setToolTip(const QString& tip);
    // When the next backup comes, or that none will ("Auto backup is off").
    void setSchedule(const QString& line);
    // The last run's result: the warning icon while it had problems, the plain one after a
    // clean run.
    void setLastResult(const QString& result, bool problems);
    bool showsProblems() const { return m_showsProblems; }

    // A null icon is ignored and the present one stays.
    QIcon icon() const;
    void setIcon(const QIcon& icon);

    // Shows a balloon from the icon for showSeconds (0: as long as the tray's own default).
    // With showOnce, only the first such balloon of this instance is shown.
    void showBalloon(const QString& tip, const QString& title, int showSeconds, bool showOnce);

    QMenu* contextMenu() { return &m_menu; }
    // The menu's switch offers the opposite of the present state.
    void setAutoBackupOn(bool on);
    // The check mark of "Also back up a file shortly after it changes".
    void setWatchChangesOn(bool on);

Q_SIGNALS:
    // A click released on the icon with the left button (each click of a double click), or
    // with the right one.
    void leftClicked();
    void rightClicked();
    void openWindowRequested();
    void backupNowRequested();
    void autoBackupSwitchRequested();
    void watchChangesRequested(bool on);
    void exitRequested();
    void messageClicked();

public:
    // What tests look at besides the signals: how many show-once balloons were shown.
    struct TestSeam {
        int onceCount;
    };
    TestSeam testSeam() const { return {m_onceCount}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeIcon();
    void updateToolTip();

    QSystemTrayIcon* m_icon = nullptr; // made when first wanted in the tray
    bool m_heldBack = false;
    QIcon m_shownIcon;
    QString m_shownTip;
    QMenu m_menu;
    QAction* m_autoBackupSwitch;
    QAction* m_watchChangesSwitch;
    QString m_title;
    QString m_schedule;
    QString m_lastResult;
    bool m_showsProblems = false;
    bool m_inTray = false;
    int m_onceCount = 0;
};
