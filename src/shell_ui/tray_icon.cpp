/*
 * Puts the program's icon in the notification area, with a fixed menu whose Restore, Backup Now,
 * auto-backup switch and Exit actions are passed on as this class's signals. Left-button and
 * right-button activations become leftClicked and rightClicked. Visibility changes only through
 * setInTray, which the destructor uses to hide the icon. showBalloon converts seconds to
 * milliseconds and lets only the first showOnce balloon through.
 */
#include "tray_icon.h"

#include "core/product_name.h"

#include <QSystemTrayIcon>

#include <algorithm>
#include <climits>

namespace {
// QSystemTrayIcon::showMessage's own default.
constexpr int kDefaultBalloonMilliseconds = 10000;
} // namespace

QIcon ProgramIcon() {
    // The icons live in a static library: its resources must be registered by name.
    static const bool registered = [] {
        // Registration runs once per process, because the static local is initialised only on the
        // first call.
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
    QIcon icon;
    // One file per size, so the icon can be drawn from the nearest picture at each size requested.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tallowick-%1.png").arg(size), QSize(size, size));
    return icon;
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(ProgramIcon(), this)) {
    // The tip stays at this until setToolTip changes it.
    m_icon->setToolTip(kProductName);
    connect(m_menu.addAction(QStringLiteral("Restore")), &QAction::triggered, this,
            &TrayIcon::restoreRequested);
    connect(m_menu.addAction(QStringLiteral("Backup Now")), &QAction::triggered, this,
            &TrayIcon::backupNowRequested);
    m_autoBackupSwitch = m_menu.addAction(QString());
    // The switch starts with the text for auto backup being off.
    setAutoBackupOn(false);
    connect(m_autoBackupSwitch, &QAction::triggered, this, &TrayIcon::autoBackupSwitchRequested);
    m_menu.addSeparator();
    connect(m_menu.addAction(QStringLiteral("Exit")), &QAction::triggered, this,
            &TrayIcon::exitRequested);
    m_icon->setContextMenu(&m_menu);

    // Trigger and DoubleClick both emit leftClicked, so a double click emits it once for each
    // click; Context emits rightClicked, and other reasons emit nothing.
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The second click of a double click is a release of the left button too.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    Q_EMIT leftClicked();
                else if (reason == QSystemTrayIcon::Context)
                    Q_EMIT rightClicked();
            });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
}

TrayIcon::~TrayIcon() {
    // Hides the icon, so the tray no longer shows it once this object is gone.
    setInTray(false);
}

void TrayIcon::setInTray(bool show) {
    if (show == m_inTray)
        return;
    m_inTray = show;
    m_icon->setVisible(show);
}

void TrayIcon::setAutoBackupOn(bool on) {
    m_autoBackupSwitch->setText(on ? QStringLiteral("Turn Off Auto Backup")
                                   : QStringLiteral("Turn On Auto Backup"));
}

QString TrayIcon::toolTip() const {
    return m_icon->toolTip();
}

void TrayIcon::setToolTip(const QString& tip) {
    m_icon->setToolTip(tip);
}

QIcon TrayIcon::icon() const {
    return m_icon->icon();
}

void TrayIcon::setIcon(const QIcon& icon) {
    if (!icon.isNull())
        m_icon->setIcon(icon);
}

void TrayIcon::showBalloon(const QString& tip, const QString& title, int showSeconds,
                           bool showOnce) {
    // Once a showOnce balloon has been shown, later showOnce requests are ignored. Other balloons
    // always show and do not raise the count.
    if (showOnce && m_onceCount >= 1)
        return;
    // The tray takes the balloon away itself after its timeout: nobody waits for it here.
    const int milliseconds = showSeconds > 0 ? std::min(showSeconds, INT_MAX / 1000) * 1000
                                             : kDefaultBalloonMilliseconds;
    // The seconds were capped at INT_MAX / 1000 so the multiplication cannot overflow: 3 gives
    // 3000, and 0 or a negative value gives 10000.
    m_icon->showMessage(title, tip, QSystemTrayIcon::NoIcon, milliseconds);
    if (showOnce)
        ++m_onceCount;
}
