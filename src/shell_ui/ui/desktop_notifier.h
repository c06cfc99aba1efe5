#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class TrayIcon;

// Shows a notification through the desktop's notification service (org.freedesktop.Notifications
// on the session bus); where the session has none, or no bus at all, as the tray's balloon.
// Nothing waits for the service: its answer, or its absence, arrives later.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(TrayIcon& tray, QObject* parent = nullptr);

    // A newer notification takes the place of the one before it.
    void notify(const QString& title, const QString& body);

Q_SIGNALS:
    // The person clicked the notification (or the balloon).
    void clicked();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);

private:
    void showBalloon(const QString& title, const QString& body);

    TrayIcon& m_tray;
    bool m_busConnected = false;
    uint m_lastId = 0;    // the service's id of the notification last shown
    QSet<uint> m_sentIds; // ours, among the ids of every program's notifications
};
