/*
 * Builds a throwaway X desktop for end-to-end tests and drives it through command-line X tools.
 * DesktopSession::start creates a temporary folder tree and strips the host's desktop variables
 * from a copy of the system environment. It then launches Xvfb, openbox and trayer in that order,
 * each as a ChildProcess kept in m_processes. Every later program and every runTool call gets the
 * same m_environment, so changes to it must come before the start they should affect. Window
 * lists, window states, tray icons and accessibility trees are read by running tools and polled
 * with WaitUntil until they hold, and fail() records the reason in m_error for DesktopTest to
 * report.
 */
#include "desktop_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStyleHints>
#include <QThread>

#include <iostream>

#include <csignal>
#include <sys/prctl.h>

namespace {
// Pause between polls in WaitUntil, and the read slice in startAndReadLine; a 30 s wait therefore
// polls at most about 600 times, fewer when each poll runs a tool.
constexpr auto kPollInterval = 50ms;
// Upper bound for one tool run and for a child's start; runTool reports -1 once it passes.
constexpr auto kToolTimeout = 20s;
// trayer gets this many fresh starts, each waiting kPatience / 3, which is 10 s with the default
// 30 s patience.
constexpr int kTrayerAttempts = 3;
// Time stop() waits after SIGTERM, and again after SIGKILL, so a stop can block for up to 10 s.
constexpr auto kStopGrace = 5s;

// One spelling for X window ids, whichever tool printed them: "0x" and lower-case hex.
QString NormalizedWindowId(const QString& text) {
    bool ok = false;
    // Base 0 accepts both the hex that wmctrl and xwininfo print and the decimal that xdotool
    // prints: "0x0060000A" and "6291466" both become "0x60000a", so ids from different tools
    // compare equal.
    const qulonglong id = text.trimmed().toULongLong(&ok, 0);
    // Text that is not a number gives an empty string, which the callers treat as no window.
    return ok ? QStringLiteral("0x%1").arg(id, 0, 16) : QString();
}
} // namespace

// The sleeps block the calling thread, so the Qt event loop of this thread does not run between
// polls; only what the condition itself does happens meanwhile.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        // One last check after the deadline, so a condition that turned true during the final
        // sleep is not reported as a timeout.
        if (deadline.hasExpired())
            return condition();
        QThread::msleep(static_cast<unsigned long>(kPollInterval.count()));
    }
    return true;
}

bool WaitForFile(const QString& path, std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return QFile::exists(path); }, timeout);
}

ChildProcess::ChildProcess(const QString& name, const QString& logFile)
    : m_name(name)
    , m_logFile(logFile) {
    // Nothing outlives the test, even when the test process itself is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Stopping here means that popping a ChildProcess from a session's deque also ends its program.
ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::start(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, bool pipeStandardOutput) {
    m_process.setProcessEnvironment(environment);
    // Relative paths of the child resolve inside the session's home folder, since HOME was pointed
    // there.
    m_process.setWorkingDirectory(environment.value(QStringLiteral("HOME")));
    // Piped mode keeps standard output in QProcess for startAndReadLine to read, and only standard
    // error goes to the log; otherwise both channels are merged and appended to the log file.
    if (pipeStandardOutput) {
        m_process.setStandardErrorFile(m_logFile, QIODevice::Append);
    } else {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_logFile, QIODevice::Append);
    }
    m_process.start(program, arguments);
    // False when the program cannot be found or executed within the tool timeout.
    const bool started =
        m_process.waitForStarted(static_cast<int>(std::chrono::milliseconds(kToolTimeout).count()));
    // Read even after a failed start, when QProcess reports 0, so pid() always reflects the last
    // attempt.
    m_pid = m_process.processId();
    return started;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    // An already ended process skips the wait, so this can follow stop() or be called twice; a
    // crash or kill gives nothing instead of an exit code.
    if (isRunning() && !m_process.waitForFinished(static_cast<int>(timeout.count())))
        return std::nullopt;
    if (m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

QString ChildProcess::output() const {
    // The whole log file is read again on each call; for a child started in piped mode it holds
    // standard error only.
    QFile log(m_logFile);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

void ChildProcess::stop() {
    if (!isRunning())
        return;
    const int grace = static_cast<int>(std::chrono::milliseconds(kStopGrace).count());
    // terminate sends SIGTERM; only a process still alive after the grace period gets SIGKILL.
    m_process.terminate();
    if (!m_process.waitForFinished(grace)) {
        m_process.kill();
        m_process.waitForFinished(grace);
    }
}

void ChildProcess::sendSignal(int signal) {
    // QProcess offers only terminate and kill, so other signals go to the stored pid, and only
    // while QProcess still counts the process as running.
    if (isRunning())
        ::kill(static_cast<pid_t>(m_pid), signal);
}

// Used by PrintTo, so gtest shows state names in failed expectations; "?" is reached only by a
// value outside the four enumerators.
const char* ToString(WindowState state) {
    switch (state) {
    case WindowState::Shown:
        return "Shown";
    case WindowState::Minimised:
        return "Minimised";
    case WindowState::Hidden:
        return "Hidden";
    case WindowState::Gone:
        return "Gone";
    }
    return "?";
}

// QTemporaryDir fills in the six X's and removes the folder when destroyed; that happens after the
// destructor body, so the folder goes only once every child has been stopped.
DesktopSession::DesktopSession()
    : m_root(QDir::tempPath() + QStringLiteral("/tallowick-e2e-XXXXXX")) {}

DesktopSession::~DesktopSession() {
    // Last started, first ended: the program before its tray host, the X server last.
    while (!m_processes.empty()) {
        m_processes.back()->stop();
        m_processes.pop_back();
    }
}

QString DesktopSession::home() const {
    return root() + QStringLiteral("/home");
}

QString DesktopSession::configHome() const {
    return home() + QStringLiteral("/.config");
}

QString DesktopSession::tempFolder() const {
    return root() + QStringLiteral("/temp");
}

QString DesktopSession::settingsFile() const {
    return configHome() + QStringLiteral("/Quennel/Tallowick.conf");
}

// Each call replaces the previous error. Once the display exists, the full window tree is
// appended, so a failure shows which windows were there; before startXServer sets m_display only
// the reason is kept.
void DesktopSession::fail(const QString& why) {
    m_error = why;
    if (!m_display.isEmpty())
        m_error += QStringLiteral("\nWindows on %1:\n").arg(m_display) +
                   runTool(QStringLiteral("xwininfo"), {"-root", "-tree"}).output;
}

bool DesktopSession::start() {
    // Invalid when the temporary folder could not be created; nothing else is started then.
    if (!m_root.isValid()) {
        fail(QStringLiteral("No temporary folder: ") + m_root.errorString());
        return false;
    }
    const QString runtime = root() + QStringLiteral("/runtime");
    for (const QString& folder : {configHome(), tempFolder(), runtime, root() + "/logs"})
        QDir().mkpath(folder);
    // Owner-only access for XDG_RUNTIME_DIR, since Qt warns about a runtime folder with wider
    // permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A copy of the host environment, minus the variables that would lead children to the host's
    // display, desktop session, theme or data folders.
    m_environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CURRENT_DESKTOP",
                             "XDG_SESSION_TYPE", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME",
                             "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        m_environment.remove(QString::fromLatin1(name));
    // Settings, temporary files and runtime files all land under the session root, so nothing of
    // the host's home is read or written.
    m_environment.insert(QStringLiteral("HOME"), home());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    m_environment.insert(QStringLiteral("TEMP"), tempFolder());
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Forces X11, so Qt programs use the session's Xvfb even on a Wayland host.
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No session bus: Qt then uses the X tray protocol that trayer speaks, and nothing
    // starts a bus of its own behind the test's back.
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                         QStringLiteral("unix:path=") + root() + QStringLiteral("/no-bus"));
    // Keeps the accessibility bridge off; startAccessibility removes this again.
    m_environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));

    // The X server comes first, because only startXServer sets DISPLAY, which openbox and trayer
    // need.
    if (!startXServer())
        return false;

    startProgram(QStringLiteral("openbox"), QStringLiteral("openbox"),
                 {QStringLiteral("--sm-disable")});
    // wmctrl -m exiting 0 is taken as openbox being up and managing the display; this waits up to
    // kPatience.
    if (!WaitUntil([&] {
            return runTool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).exitCode == 0;
        })) {
        fail(QStringLiteral("openbox did not start."));
        return false;
    }

    // Now and then trayer makes its windows but never shows its panel (seen once in a CI run,
    // the panel there but not viewable for the whole wait); a fresh trayer is started then.
    bool trayShown = false;
    // Each attempt adds a new ChildProcess to m_processes; a stopped trayer stays there, so its
    // log is still printed by logs().
    for (int attempt = 1; attempt <= kTrayerAttempts && !trayShown; ++attempt) {
        ChildProcess& trayer = startProgram(QStringLiteral("trayer"), QStringLiteral("trayer"),
                                            {"--edge", "top", "--align", "right", "--widthtype",
                                             "pixel", "--width", "100", "--height", "24"});
        trayShown = WaitUntil(
            [&] {
                // The display is this session's own, so its one panel is trayer's, whether or
                // not trayer has named its process on the window yet.
                const QStringList panels =
                    runTool(QStringLiteral("xdotool"),
                            {"search", "--all", "--onlyvisible", "--classname", "^panel$"})
                        .output.split(u'\n', Qt::SkipEmptyParts);
                // Set on every poll and kept after start for trayIcon; it stays empty until a
                // visible panel exists.
                m_trayHostWindow =
                    panels.isEmpty() ? QString() : NormalizedWindowId(panels.first());
                return !m_trayHostWindow.isEmpty() &&
                       windowState(m_trayHostWindow) == WindowState::Shown;
            },
            kPatience / kTrayerAttempts);
        // The stopped trayer's panel goes away, so the next attempt's visible-only search finds
        // just the new panel.
        if (!trayShown)
            trayer.stop();
    }
    if (!trayShown) {
        fail(QStringLiteral("trayer did not show its panel."));
        return false;
    }
    return true;
}

std::optional<QString> DesktopSession::startAndReadLine(const QString& name, const QString& program,
                                                        const QStringList& arguments) {
    // The deque size makes each log name unique, e.g. logs/Xvfb-0.log, then logs/openbox-1.log.
    const QString log =
        QStringLiteral("%1/logs/%2-%3.log").arg(root(), name).arg(m_processes.size());
    // Added before starting, so logs() includes the child even when its start fails.
    m_processes.push_back(std::make_unique<ChildProcess>(name, log));
    ChildProcess& child = *m_processes.back();
    if (!child.start(program, arguments, m_environment, true))
        return std::nullopt;
    QProcess& process = child.process();
    // Waits up to kPatience for a complete line or for the child to end; the wait's result is not
    // used, canReadLine below decides.
    WaitUntil([&] {
        // Without an event loop, pending pipe data reaches QProcess's buffer only during such
        // waits, and canReadLine looks only at that buffer.
        process.waitForReadyRead(static_cast<int>(kPollInterval.count()));
        return process.canReadLine() || !child.isRunning();
    });
    // A child that ended or timed out without printing a newline gives nothing.
    if (!process.canReadLine())
        return std::nullopt;
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

bool DesktopSession::startXServer() {
    // -displayfd: the server picks a free display itself and writes its number when ready.
    const auto number = startAndReadLine(
        QStringLiteral("Xvfb"), QStringLiteral("Xvfb"),
        {"-displayfd", "1", "-screen", "0",
         QStringLiteral("%1x%2x24").arg(m_screenSize.width()).arg(m_screenSize.height()),
         "-nolisten", "tcp", "-noreset"});
    bool ok = false;
    // A line such as "99" gives display :99; a missing line or one that is not a number leaves ok
    // false.
    const int display = number ? number->toInt(&ok) : -1;
    if (!ok) {
        fail(QStringLiteral("Xvfb gave no display number."));
        return false;
    }
    m_display = QStringLiteral(":%1").arg(display);
    // Only programs and tools started from now on see this DISPLAY.
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    return true;
}

bool DesktopSession::startSessionBus() {
    // --print-address=1 writes the bus address to standard output, which startAndReadLine reads as
    // its one line.
    const auto address =
        startAndReadLine(QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon"),
                         {"--session", "--nofork", "--print-address=1"});
    if (!address || address->isEmpty()) {
        fail(QStringLiteral("The session bus did not start."));
        return false;
    }
    // Replaces the unusable no-bus address; programs already running keep the address they started
    // with.
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *address);
    return true;
}

bool DesktopSession::startAccessibility() {
    if (!startSessionBus())
        return false;
    // Both variable changes come before the launcher starts, so it and every later program get
    // them.
    m_environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    m_environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    startProgram(QStringLiteral("at-spi-bus-launcher"),
                 QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {"--launch-immediately"});
    // Asked of the bus itself: asking the launcher's name would start a second one.
    const bool ready = WaitUntil([&] {
        // NameHasOwner replies "boolean true" once some client owns org.a11y.Bus; polled up to
        // kPatience.
        return runTool(QStringLiteral("dbus-send"),
                       {"--session", "--dest=org.freedesktop.DBus", "--print-reply",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                        "string:org.a11y.Bus"})
            .output.contains(QStringLiteral("boolean true"));
    });
    if (!ready) {
        fail(QStringLiteral("The accessibility bus did not start."));
        return false;
    }
    return true;
}

ChildProcess* DesktopSession::startHungService(const QString& name) {
    const auto ready =
        startAndReadLine(QStringLiteral("hung-service"), QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(HUNG_SERVICE_SCRIPT), name});
    if (ready != QStringLiteral("ready")) {
        fail(QStringLiteral("The hung stand-in for %1 did not start.").arg(name));
        return nullptr;
    }
    // The deque never moves its elements on push_back, so this pointer stays valid until the
    // session is destroyed.
    return m_processes.back().get();
}

ChildProcess* DesktopSession::startNotificationService(const QString& record) {
    const auto ready =
        startAndReadLine(QStringLiteral("notifications"), QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(NOTIFICATION_SERVICE_SCRIPT), record});
    if (ready != QStringLiteral("ready")) {
        fail(QStringLiteral("The notification service did not start."));
        return nullptr;
    }
    // Same lifetime as startHungService's pointer: valid while the session lives.
    return m_processes.back().get();
}

namespace {
AccessibleObject AccessibleObjectFrom(const QJsonObject& json) {
    // Missing keys give empty strings and 0; the three empty braces leave children, extents and
    // states for the steps below.
    AccessibleObject object{json.value(QStringLiteral("role")).toString(),
                            json.value(QStringLiteral("name")).toString(),
                            json.value(QStringLiteral("description")).toString(),
                            json.value(QStringLiteral("text")).toString(),
                            json.value(QStringLiteral("childCount")).toInt(),
                            {},
                            {},
                            {}};
    for (const QJsonValue child : json.value(QStringLiteral("children")).toArray())
        object.children.append(AccessibleObjectFrom(child.toObject()));
    // Only exactly four numbers, read as x, y, width and height, make extents; otherwise it stays
    // a null QRect.
    if (const QJsonArray extents = json.value(QStringLiteral("extents")).toArray();
        extents.size() == 4)
        object.extents =
            QRect(extents[0].toInt(), extents[1].toInt(), extents[2].toInt(), extents[3].toInt());
    for (const QJsonValue state : json.value(QStringLiteral("states")).toArray())
        object.states.append(state.toString());
    return object;
}
} // namespace

// Pre-order: an object comes before its children. The pointers point into this tree, so they are
// valid only while the tree lives.
QList<const AccessibleObject*> AccessibleObject::findAll(const QString& wantedRole) const {
    QList<const AccessibleObject*> found;
    if (role == wantedRole)
        found.append(this);
    for (const AccessibleObject& child : children)
        found.append(child.findAll(wantedRole));
    return found;
}

// The first match in tree order wins; later objects with the same role and name are ignored, and
// none gives nullptr.
const AccessibleObject* AccessibleObject::find(const QString& wantedRole,
                                               const QString& wantedName) const {
    for (const AccessibleObject* object : findAll(wantedRole)) {
        if (object->name == wantedName)
            return object;
    }
    return nullptr;
}

std::optional<AccessibleObject> DesktopSession::accessibleTree(qint64 pid, bool geometry) {
    QStringList arguments{QStringLiteral(ACCESSIBLE_SCRIPT), "tree", QString::number(pid)};
    if (geometry)
        arguments << QStringLiteral("--geometry");
    const ToolResult result = runTool(QStringLiteral("/usr/bin/python3"), arguments);
    const QJsonDocument document = QJsonDocument::fromJson(result.output.toUtf8());
    // A non-zero exit and output that is not a JSON object both give nothing.
    if (result.exitCode != 0 || !document.isObject())
        return std::nullopt;
    return AccessibleObjectFrom(document.object());
}

bool DesktopSession::press(qint64 pid, const QString& role, const QString& name,
                           const QString& window) {
    QStringList arguments{QStringLiteral(ACCESSIBLE_SCRIPT), "press", QString::number(pid), role,
                          name};
    // The window name is passed only when given, so the script then searches all of pid's windows.
    if (!window.isEmpty())
        arguments << window;
    return runTool(QStringLiteral("/usr/bin/python3"), arguments).exitCode == 0;
}

void DesktopSession::writeSettings(const QByteArray& text) {
    QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
    QFile file(settingsFile());
    // A failed ASSERT records a fatal failure and returns from this function only.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        << file.errorString().toStdString();
    ASSERT_EQ(file.write(text), text.size());
}

QString DesktopSession::setting(const QString& key) const {
    // The file is read afresh on each call, so values written by the program since are seen; a
    // missing key gives an empty string.
    return QSettings(settingsFile(), QSettings::IniFormat)
        .value(QStringLiteral("Tallowick/") + key)
        .toString();
}

ChildProcess& DesktopSession::startTallowick(const QStringList& arguments) {
    // TALLOWICK_UNDER_TEST points the scenarios at an installed program instead of the build's.
    const QString installed = qEnvironmentVariable("TALLOWICK_UNDER_TEST");
    // The compiled-in path is used when the variable is empty or unset.
    const QString program = installed.isEmpty() ? QStringLiteral(TALLOWICK_BINARY) : installed;
    return startProgram(QStringLiteral("tallowick"), program, arguments);
}

ChildProcess& DesktopSession::startProgram(const QString& name, const QString& program,
                                           const QStringList& arguments) {
    const QString log =
        QStringLiteral("%1/logs/%2-%3.log").arg(root(), name).arg(m_processes.size());
    m_processes.push_back(std::make_unique<ChildProcess>(name, log));
    // The start result is not checked; the ChildProcess is returned either way, and the reference
    // stays valid for the session's lifetime.
    m_processes.back()->start(program, arguments, m_environment);
    return *m_processes.back();
}

// Blocks until the tool ends; standard error is not captured. A tool that overruns is killed and
// gives -1 with empty output, while a crash gives -1 but keeps the output.
DesktopSession::ToolResult DesktopSession::runTool(const QString& program,
                                                   const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.start(program, arguments);
    const int timeout = static_cast<int>(std::chrono::milliseconds(kToolTimeout).count());
    if (!tool.waitForFinished(timeout)) {
        tool.kill();
        tool.waitForFinished(timeout);
        return {-1, {}};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardOutput())};
}

std::optional<QString> DesktopSession::waitForWindow(const QString& title, qint64 pid,
                                                     std::chrono::milliseconds timeout) {
    // The window manager's list holds managed top-level windows only, so the program's hidden
    // helper windows and its tray icon, which may carry the same name, are not taken for it.
    static const QRegularExpression line(
        QStringLiteral("^(0x[0-9a-f]+)\\s+-?\\d+\\s+(\\d+)\\s+\\S+\\s(.*)$"),
        QRegularExpression::MultilineOption);
    std::optional<QString> found;
    WaitUntil(
        [&] {
            const QString list = runTool(QStringLiteral("wmctrl"), {"-l", "-p"}).output;
            for (auto match = line.globalMatch(list); match.hasNext();) {
                const QRegularExpressionMatch window = match.next();
                // When several windows match, the last one in the list wins.
                if (window.captured(2).toLongLong() == pid && window.captured(3) == title)
                    found = NormalizedWindowId(window.captured(1));
            }
            return found.has_value();
        },
        timeout);
    return found;
}

WindowState DesktopSession::windowState(const QString& window) {
    const ToolResult info = runTool(QStringLiteral("xwininfo"), {"-id", window});
    // xwininfo fails for an id that no longer exists, which is read as Gone.
    if (info.exitCode != 0)
        return WindowState::Gone;
    // IsViewable needs the window and all its ancestors mapped.
    if (info.output.contains(QStringLiteral("Map State: IsViewable")))
        return WindowState::Shown;
    const ToolResult state = runTool(QStringLiteral("xprop"), {"-id", window, "WM_STATE"});
    // Any unmapped window that is not iconic, including one with no WM_STATE at all, counts as
    // Hidden.
    return state.output.contains(QStringLiteral("window state: Iconic")) ? WindowState::Minimised
                                                                         : WindowState::Hidden;
}

bool DesktopSession::waitForWindowState(const QString& window, WindowState state,
                                        std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return windowState(window) == state; }, timeout);
}

void DesktopSession::closeWindow(const QString& window) {
    // -i takes the id as a number; the window manager asks the program to close, and nothing here
    // waits for it.
    runTool(QStringLiteral("wmctrl"), {"-i", "-c", window});
}

void DesktopSession::minimiseWindow(const QString& window) {
    runTool(QStringLiteral("xdotool"), {"windowminimize", window});
}

std::optional<TrayIconWindow> DesktopSession::trayIcon(qint64 pid) {
    // A line of the tree: id, name, class, then the size with the relative and the absolute
    // position, as in  0x600006 "probe": ("probe" "probe")  22x22+0+0  +1001+1
    static const QRegularExpression line(
        QStringLiteral(
            "^\\s*(0x[0-9a-f]+) .*: "
            "\\(\".*\\)\\s+(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression pidValue(QStringLiteral("= (\\d+)"));
    const QString tree =
        runTool(QStringLiteral("xwininfo"), {"-tree", "-id", m_trayHostWindow}).output;
    for (auto match = line.globalMatch(tree); match.hasNext();) {
        const QRegularExpressionMatch window = match.next();
        const QString id = NormalizedWindowId(window.captured(1));
        // The tree lists the host itself too; it is skipped so that only embedded windows are
        // checked.
        if (id == m_trayHostWindow)
            continue;
        const QString owner = runTool(QStringLiteral("xprop"), {"-id", id, "_NET_WM_PID"}).output;
        // Each candidate costs one xprop run; a window without _NET_WM_PID yields no number, which
        // converts to 0 and so matches no real pid.
        if (pidValue.match(owner).captured(1).toLongLong() != pid)
            continue;
        // Built from the absolute position: the example line above gives QRect(1001, 1, 22, 22).
        return TrayIconWindow{id, QRect(window.captured(4).toInt(), window.captured(5).toInt(),
                                        window.captured(2).toInt(), window.captured(3).toInt())};
    }
    return std::nullopt;
}

std::optional<TrayIconWindow> DesktopSession::waitForTrayIcon(qint64 pid,
                                                              std::chrono::milliseconds timeout) {
    std::optional<TrayIconWindow> icon;
    WaitUntil(
        [&] {
            icon = trayIcon(pid);
            return icon.has_value();
        },
        timeout);
    return icon;
}

std::optional<TrayIconPixels> DesktopSession::trayIconPixels(const TrayIconWindow& icon) {
    // The probe prints a digest and a count separated by a space; any other output or a non-zero
    // exit gives nothing.
    const ToolResult grab = runTool(QStringLiteral(TRAY_PROBE_BINARY), {"--grab", icon.id});
    const QStringList words = grab.output.split(u' ', Qt::SkipEmptyParts);
    if (grab.exitCode != 0 || words.size() != 2)
        return std::nullopt;
    // Trimmed because the count carries the trailing newline.
    return TrayIconPixels{words[0], words[1].trimmed().toInt()};
}

void DesktopSession::click(const TrayIconWindow& icon, int button) {
    // Two clicks closer together than this are one double click.
    const auto doubleClickTime =
        std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    // m_lastClick is invalid before the first click, so the first click never waits.
    if (m_lastClick.isValid() && !m_lastClick.hasExpired(doubleClickTime.count()))
        QThread::msleep(
            static_cast<unsigned long>(doubleClickTime.count() - m_lastClick.elapsed()));
    m_lastClick.start();
    const QPoint centre = icon.geometry.center();
    // The X server takes the motion and the click in order. No --sync: it waits for a motion
    // that never comes when the pointer is already there.
    runTool(QStringLiteral("xdotool"),
            {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click",
             QString::number(button)});
}

void DesktopSession::pressKeys(const QStringList& keys) {
    // Keys are pressed 50 ms apart, in the order given, after the options.
    runTool(QStringLiteral("xdotool"), QStringList{"key", "--delay", "50"} + keys);
}

QStringList DesktopSession::visibleWindows(qint64 pid) {
    QStringList windows;
    const QString found = runTool(QStringLiteral("xdotool"),
                                  {"search", "--onlyvisible", "--pid", QString::number(pid)})
                              .output;
    for (const QString& id : found.split(u'\n', Qt::SkipEmptyParts))
        windows << NormalizedWindowId(id);
    return windows;
}

QString DesktopSession::logs() const {
    QString text;
    // In start order, so Xvfb comes first; each log is read at the time of the call.
    for (const auto& process : m_processes)
        text += QStringLiteral("==== %1 (pid %2) ====\n%3\n")
                    .arg(process->name())
                    .arg(process->pid())
                    .arg(process->output());
    return text;
}

void DesktopTest::TearDown() {
    // TearDown runs before the session is destroyed, so the logs are printed while the programs
    // still run.
    if (HasFailure())
        std::cout << session.logs().toStdString() << std::flush;
}
