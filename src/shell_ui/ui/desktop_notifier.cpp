/*
 * Sends notifications to the desktop's notification service over the session bus in builds with
 * D-Bus support, and falls back to the tray balloon when the bus is not connected or the call
 * fails. Each call passes the last id the service returned, so the service replaces that
 * notification. The ids are collected because the service broadcasts ActionInvoked for every
 * program's notifications. A click on our notification and the tray's messageClicked both come out
 * as clicked.
 */
#include "desktop_notifier.h"

#include "core/product_name.h"
#include "tray_icon.h"

#ifdef TALLOWICK_DBUS_NOTIFICATIONS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#endif

namespace {
#ifdef TALLOWICK_DBUS_NOTIFICATIONS
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification itself invokes.
const QString kDefaultAction = QStringLiteral("default");
#endif
constexpr int kBalloonSeconds = 10;
} // namespace

DesktopNotifier::DesktopNotifier(TrayIcon& tray, QObject* parent)
    : QObject(parent)
    , m_tray(tray) {
    connect(&m_tray, &TrayIcon::messageClicked, this, &DesktopNotifier::clicked);
#ifdef TALLOWICK_DBUS_NOTIFICATIONS
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Read once here: when the bus was not connected at construction, every notify goes to the
    // balloon.
    m_busConnected = bus.isConnected();
    if (m_busConnected)
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(uint, QString)));
#endif
}

void DesktopNotifier::notify(const QString& title, const QString& body) {
#ifdef TALLOWICK_DBUS_NOTIFICATIONS
    if (m_busConnected) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        const QVariantMap hints{
            {QStringLiteral("desktop-entry"), QStringLiteral("com.quennel.Tallowick")}};
        // Notify's arguments in order: app name, id to replace (0 at first, asking for a new one),
        // icon, summary, body, action key and label pairs, hints, and timeout -1 for the service's
        // default.
        call << kProductName << m_lastId << QStringLiteral("com.quennel.Tallowick") << title << body
             << QStringList{kDefaultAction, DesktopNotifier::tr("Show %1").arg(kProductName)}
             << hints << -1;
        // The call is asynchronous: notify returns before the service answers.
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, title, body](QDBusPendingCallWatcher* finished) {
                    // deleteLater, because the watcher is still inside its own finished signal.
                    finished->deleteLater();
                    const QDBusPendingReply<uint> reply = *finished;
                    // Title and body were captured by value so that this late fallback can still
                    // show them.
                    if (reply.isError())
                        showBalloon(title, body); // no service on this session
                    else
                        m_sentIds.insert(m_lastId = reply.value());
                });
        return;
    }
#endif
    showBalloon(title, body);
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
#ifdef TALLOWICK_DBUS_NOTIFICATIONS
    // Only the default action of an id this object received counts; other programs' ids are
    // ignored.
    if (action == kDefaultAction && m_sentIds.contains(id))
        Q_EMIT clicked();
#else
    Q_UNUSED(id);
    Q_UNUSED(action);
#endif
}

void DesktopNotifier::showBalloon(const QString& title, const QString& body) {
    // The tray takes the body first and the title second; showOnce is false, so no balloon is
    // skipped for having been shown before.
    m_tray.showBalloon(body, title, kBalloonSeconds, false);
}
