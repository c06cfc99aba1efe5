/*
 * Wraps a QSystemTrayIcon with a fixed context menu whose Restore, Backup Now, auto-backup switch
 * and Exit actions are re-emitted as this class's own signals. Left-button and right-button
 * activations become MouseUp with button numbers. The icon appears only through setInTray, and the
 * destructor calls setInTray(false). ShowBalloon turns seconds into the milliseconds
 * QSystemTrayIcon takes and counts showOnce balloons, so that only the first of them is shown.
 */
#include "sys_tray.h"

#include "core/product_name.h"

#include <QSystemTrayIcon>

#include <algorithm>
#include <climits>

namespace {
// There is only one icon, so MouseUp is emitted only with this id.
constexpr int kIconId = 0;
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
// QSystemTrayIcon::showMessage's own default.
constexpr int kDefaultBalloonMilliseconds = 10000;
} // namespace

QIcon ProgramIcon() {
    // The icons live in a static library: its resources must be registered by name.
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
    QIcon icon;
    // Each size is added as its own file, so the icon can be drawn from the nearest picture at any
    // size it is asked for.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tallowick-%1.png").arg(size), QSize(size, size));
    return icon;
}

cSysTray::cSysTray(QObject* parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(ProgramIcon(), this)) {
    // The tip stays at this until setTrayTip replaces it.
    m_icon->setToolTip(kProductName);
    connect(m_menu.addAction(QStringLiteral("Restore")), &QAction::triggered, this,
            &cSysTray::restoreRequested);
    connect(m_menu.addAction(QStringLiteral("Backup Now")), &QAction::triggered, this,
            &cSysTray::backupNowRequested);
    m_autoBackupSwitch = m_menu.addAction(QString());
    // The switch starts with the text for auto backup being off.
    setAutoBackupOn(false);
    connect(m_autoBackupSwitch, &QAction::triggered, this, &cSysTray::autoBackupSwitchRequested);
    m_menu.addSeparator();
    connect(m_menu.addAction(QStringLiteral("Exit")), &QAction::triggered, this,
            &cSysTray::exitRequested);
    m_icon->setContextMenu(&m_menu);

    // Trigger and DoubleClick become button 1 and Context becomes button 2; any other reason emits
    // nothing.
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The second click of a double click is a release of the left button too.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    Q_EMIT MouseUp(kLeftButton, kIconId);
                else if (reason == QSystemTrayIcon::Context)
                    Q_EMIT MouseUp(kRightButton, kIconId);
            });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &cSysTray::messageClicked);
}

cSysTray::~cSysTray() {
    // Hides the icon, so the tray no longer shows it once this object is gone.
    setInTray(false);
}

void cSysTray::setInTray(bool show) {
    if (show == m_inTray)
        return;
    m_inTray = show;
    m_icon->setVisible(show);
}

void cSysTray::setAutoBackupOn(bool on) {
    m_autoBackupSwitch->setText(on ? QStringLiteral("Turn Off Auto Backup")
                                   : QStringLiteral("Turn On Auto Backup"));
}

QString cSysTray::TrayTip() const {
    return m_icon->toolTip();
}

void cSysTray::setTrayTip(const QString& tip) {
    m_icon->setToolTip(tip);
}

QIcon cSysTray::TrayIcon() const {
    return m_icon->icon();
}

void cSysTray::setTrayIcon(const QIcon& icon) {
    if (!icon.isNull())
        m_icon->setIcon(icon);
}

void cSysTray::ShowBalloon(const QString& tip, const QString& title, int showSeconds,
                           bool showOnce) {
    // After one showOnce balloon, later showOnce calls are dropped. Balloons without showOnce
    // always show and are not counted.
    if (showOnce && m_onceCount >= 1)
        return;
    // The tray takes the balloon away itself after its timeout: nobody waits for it here.
    const int milliseconds = showSeconds > 0 ? std::min(showSeconds, INT_MAX / 1000) * 1000
                                             : kDefaultBalloonMilliseconds;
    // showSeconds is capped at INT_MAX / 1000 before multiplying, so the product fits an int: 5
    // gives 5000, and 0 or any negative value gives 10000. NoIcon leaves the balloon without a
    // standard message icon.
    m_icon->showMessage(title, tip, QSystemTrayIcon::NoIcon, milliseconds);
    if (showOnce)
        ++m_onceCount;
}
