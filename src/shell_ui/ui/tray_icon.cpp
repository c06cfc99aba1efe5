/*
 * Keeps the tray icon's state in members (picture, tip lines, menu, wanted visibility) and makes
 * the QSystemTrayIcon only when it is first needed, then copies that state into it. setInTray
 * makes the icon when it is wanted and not held back. holdBackUntilPainted defers creation until
 * the window's first paint, after which the event filter makes the icon on the next event-loop
 * turn. A balloon makes it at once. The tip setters rebuild one text from title, schedule and last
 * result. Menu actions and icon clicks become this object's signals.
 */
#include "tray_icon.h"

#include "core/product_name.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {
// QSystemTrayIcon::showMessage's own default.
constexpr int kDefaultBalloonMilliseconds = 10000;
} // namespace

// Outside any namespace: Q_INIT_RESOURCE declares the resource's function where it stands.
static QIcon IconFromResources(const QString& name) {
    // The icons live in a static library: its resources must be registered by name.
    static const bool registered = [] {
        // The function-local static runs the registration only on the first call.
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
    QIcon icon;
    // Each size adds one file entry, such as size 16 for name "n" giving ":/icons/n-16.png".
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

QIcon ProgramIcon() {
    return IconFromResources(QStringLiteral("tallowick"));
}

QIcon ProgramWarningIcon() {
    return IconFromResources(QStringLiteral("tallowick-warning"));
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_shownIcon(ProgramIcon())
    , m_title(kProductName) {
    // Built here so that toolTip already gives the title before any icon exists.
    updateToolTip();
    // Named after the window's title: "Restore" would read as getting files back.
    connect(m_menu.addAction(tr("Open %1").arg(kProductName)), &QAction::triggered, this,
            &TrayIcon::openWindowRequested);
    connect(m_menu.addAction(tr("Backup Now")), &QAction::triggered, this,
            &TrayIcon::backupNowRequested);
    // setAutoBackupOn sets the text; false gives the "Turn On" label until the owner reports the
    // real state.
    m_autoBackupSwitch = m_menu.addAction(QString());
    setAutoBackupOn(false);
    connect(m_autoBackupSwitch, &QAction::triggered, this, &TrayIcon::autoBackupSwitchRequested);
    m_watchChangesSwitch = m_menu.addAction(tr("Also back up a file shortly after it changes"));
    // Being checkable, the action's triggered carries the new check state to
    // watchChangesRequested.
    m_watchChangesSwitch->setCheckable(true);
    connect(m_watchChangesSwitch, &QAction::triggered, this, &TrayIcon::watchChangesRequested);
    m_menu.addSeparator();
    connect(m_menu.addAction(tr("Exit")), &QAction::triggered, this, &TrayIcon::exitRequested);
}

TrayIcon::~TrayIcon() {
    // Hides an icon that has been made before it is destroyed along with this object.
    setInTray(false);
}

void TrayIcon::makeIcon() {
    // Parented to this object, so it is deleted with it; m_icon is never reset, so the icon is
    // made at most once.
    m_icon = new QSystemTrayIcon(m_shownIcon, this);
    m_icon->setToolTip(m_shownTip);
    m_icon->setContextMenu(&m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The second click of a double click is a release of the left button too.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    Q_EMIT leftClicked();
                else if (reason == QSystemTrayIcon::Context)
                    Q_EMIT rightClicked();
            });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
    m_icon->setVisible(m_inTray);
}

void TrayIcon::setInTray(bool show) {
    if (show == m_inTray)
        return;
    // The wanted state is recorded even while held back, so the deferred creation reads it later.
    m_inTray = show;
    if (m_icon)
        m_icon->setVisible(show);
    else if (show && !m_heldBack)
        makeIcon();
}

void TrayIcon::holdBackUntilPainted(QWidget& window) {
    // Once the icon exists there is nothing to hold back.
    if (m_icon)
        return;
    m_heldBack = true;
    window.installEventFilter(this);
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    // Only the first paint while held back acts, because the filter is removed at once.
    if (event->type() == QEvent::Paint && m_heldBack) {
        watched->removeEventFilter(this);
        // After this paint has reached the screen: the wait for the tray may be long.
        QTimer::singleShot(0, this, [this] {
            // sync flushes the window system's requests so the painted window is on screen before
            // makeIcon may wait on the tray.
            QGuiApplication::sync();
            m_heldBack = false;
            // When a balloon has made the icon meanwhile, or the tray is no longer wanted, nothing
            // is made.
            if (m_inTray && !m_icon)
                makeIcon();
        });
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::setWatchChangesOn(bool on) {
    m_watchChangesSwitch->setChecked(on);
}

void TrayIcon::setAutoBackupOn(bool on) {
    m_autoBackupSwitch->setText(on ? tr("Turn Off Auto Backup") : tr("Turn On Auto Backup"));
}

QString TrayIcon::toolTip() const {
    return m_shownTip;
}

void TrayIcon::setToolTip(const QString& tip) {
    m_title = tip;
    updateToolTip();
}

void TrayIcon::setSchedule(const QString& line) {
    m_schedule = line;
    updateToolTip();
}

void TrayIcon::setLastResult(const QString& result, bool problems) {
    m_lastResult = result;
    updateToolTip();
    // The icon is swapped only when the problem state flips, so repeated results keep the current
    // picture, even one set through setIcon.
    if (problems != m_showsProblems) {
        m_showsProblems = problems;
        setIcon(problems ? ProgramWarningIcon() : ProgramIcon());
    }
}

void TrayIcon::updateToolTip() {
    // Example: title "T", empty schedule and result "OK" give two lines, "T" and "Last backup:
    // OK".
    QStringList lines{m_title};
    if (!m_schedule.isEmpty())
        lines.append(m_schedule);
    if (!m_lastResult.isEmpty())
        lines.append(tr("Last backup: %1").arg(m_lastResult));
    m_shownTip = lines.join(QLatin1Char('\n'));
    if (m_icon)
        m_icon->setToolTip(m_shownTip);
}

QIcon TrayIcon::icon() const {
    return m_shownIcon;
}

void TrayIcon::setIcon(const QIcon& icon) {
    if (icon.isNull())
        return;
    m_shownIcon = icon;
    if (m_icon)
        m_icon->setIcon(icon);
}

void TrayIcon::showBalloon(const QString& tip, const QString& title, int showSeconds,
                           bool showOnce) {
    // The count rises even while out of the tray, so a show-once balloon missed there is never
    // shown later.
    if (showOnce && m_onceCount >= 1)
        return;
    if (showOnce)
        ++m_onceCount;
    // Out of the tray there is nothing to show it from.
    if (!m_inTray)
        return;
    // A balloon makes the icon at once, even while it is held back for a paint.
    if (!m_icon)
        makeIcon();
    // The tray takes the balloon away itself after its timeout: nobody waits for it here.
    const int milliseconds = showSeconds > 0 ? std::min(showSeconds, INT_MAX / 1000) * 1000
                                             : kDefaultBalloonMilliseconds;
    // Example: 10 seconds become 10000 ms; any value above INT_MAX / 1000 is capped so the product
    // fits an int; 0 or less gives 10000.
    m_icon->showMessage(title, tip, QSystemTrayIcon::NoIcon, milliseconds);
}
