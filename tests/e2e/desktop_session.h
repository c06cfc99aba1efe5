#pragma once

// End-to-end tests run the real program on a private desktop. A scenario reads:
//
//   TEST_F(DesktopTest, ClosingWithAnEmptyListStoresIt) {
//       session.writeSettings("[Tallowick]\nStartStopState=Off\n");
//       ChildProcess& program = session.startTallowick();
//       const auto window = session.waitForWindow("Tallowick", program.pid());
//       ASSERT_TRUE(window);
//       session.closeWindow(*window);
//       EXPECT_EQ(program.waitForExit(), 0);
//       EXPECT_EQ(session.setting("Files"), "");
//   }

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

// Generous, because the sanitizer build of a GUI program starts slowly on a busy machine.
// Waits end as soon as their condition holds.
constexpr std::chrono::milliseconds kPatience = 30s;

// Polls condition until it holds or the timeout passes; returns its last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kPatience);
bool WaitForFile(const QString& path, std::chrono::milliseconds timeout = kPatience);

// A process started by a session. Its standard output and error go to a log file; it ends
// with the test process at the latest (the kernel sends it SIGTERM when its parent dies).
class ChildProcess {
public:
    ChildProcess(const QString& name, const QString& logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // With pipeStandardOutput, standard output is left to read from process(); only standard
    // error goes to the log.
    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, bool pipeStandardOutput = false);
    qint64 pid() const { return m_pid; }
    const QString& name() const { return m_name; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // The exit code once the process has ended by itself; nothing when it still runs at the
    // timeout or died from a signal.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = kPatience);
    // What it has written to standard output and error so far.
    QString output() const;
    // SIGTERM, then SIGKILL when it does not end within a few seconds.
    void stop();
    void sendSignal(int signal);
    QProcess& process() { return m_process; }

private:
    QString m_name;
    QString m_logFile;
    QProcess m_process;
    qint64 m_pid = 0;
};

// How a window shows on the screen.
enum class WindowState {
    Shown,     // mapped and viewable
    Minimised, // unmapped, iconic for the window manager
    Hidden,    // unmapped and withdrawn (hide() or never shown)
    Gone,      // the window no longer exists
};
const char* ToString(WindowState state);
inline void PrintTo(WindowState state, std::ostream* out) {
    *out << ToString(state);
}

// A tray icon embedded in the tray host, in root window coordinates.
struct TrayIconWindow {
    QString id;
    QRect geometry;
};

// What a tray icon shows: a digest of its pixels, and how many of them are the warning
// mark's yellow.
struct TrayIconPixels {
    QString digest;
    int warningPixels = 0;
    bool operator==(const TrayIconPixels&) const = default;
};

// One object of a program as assistive technology (a screen reader) sees it.
struct AccessibleObject {
    QString role; // "push button", "alert", "label", "table cell", ...
    QString name;
    QString description;
    QString text; // the content of a text field
    int childCount = 0;
    QList<AccessibleObject> children; // the first 200 at most
    // Read only when asked for: the place on the screen and the states ("showing", "vertical").
    QRect extents;
    QStringList states;

    bool has(const QString& state) const { return states.contains(state); }

    // This object and every one below it with the role, in tree order.
    QList<const AccessibleObject*> findAll(const QString& role) const;
    const AccessibleObject* find(const QString& role, const QString& name) const;
};

// A private desktop for one test: Xvfb on its own display, openbox, trayer as the tray
// host, and a fresh folder for HOME (settings in ~/.config), TEMP and the process logs.
// Everything it starts is ended by its id when the session ends, also when the test fails.
class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();

    // The X server's screen; set before start().
    void setScreenSize(QSize size) { m_screenSize = size; }
    // Starts the X server, the window manager and the tray host; false with error() when not.
    bool start();
    const QString& error() const { return m_error; }

    QString root() const { return m_root.path(); }
    QString home() const;
    QString configHome() const;
    QString tempFolder() const;
    QString display() const { return m_display; }
    // The environment every program of the session gets; change it before starting one.
    QProcessEnvironment& environment() { return m_environment; }

    // The program's settings file, ~/.config/Quennel/Tallowick.conf.
    QString settingsFile() const;
    // Writes the settings file as raw text; "[Tallowick]" is the program's group.
    void writeSettings(const QByteArray& text);
    // One value of the program's group in the settings file; empty when missing.
    QString setting(const QString& key) const;

    // Starts a session bus for the programs started from then on; false with error() when not.
    bool startSessionBus();
    // Starts a stand-in that owns name on that session bus and never answers a call; when it
    // ends, the bus answers every waiting call with an error. Nothing, with error(), when it did
    // not start.
    ChildProcess* startHungService(const QString& name);
    // Starts a session bus and the accessibility bus, so that the programs started from then on
    // can be read and pressed as a screen reader does; false with error() when not.
    bool startAccessibility();
    // Starts a stand-in for the desktop's notification service on the session bus started by
    // startAccessibility; it appends each notification it gets to record as one JSON line, and
    // SIGUSR1 clicks the last one. Nothing, with error(), when it did not start.
    ChildProcess* startNotificationService(const QString& record);
    // The objects of pid's windows; nothing when the program shows none (yet). With geometry,
    // each carries its place on the screen and its states.
    std::optional<AccessibleObject> accessibleTree(qint64 pid, bool geometry = false);
    // Does what a screen reader's "press" does to pid's first object with that role and name,
    // in its window of that name when one is given.
    bool press(qint64 pid, const QString& role, const QString& name, const QString& window = {});

    // Starts the real program of the build.
    ChildProcess& startTallowick(const QStringList& arguments = {});
    // Starts any program in the session; check isRunning() or the log when it matters.
    ChildProcess& startProgram(const QString& name, const QString& program,
                               const QStringList& arguments = {});

    // The top-level window of pid titled exactly title, once the window manager has it.
    std::optional<QString> waitForWindow(const QString& title, qint64 pid,
                                         std::chrono::milliseconds timeout = kPatience);
    WindowState windowState(const QString& window);
    bool waitForWindowState(const QString& window, WindowState state,
                            std::chrono::milliseconds timeout = kPatience);
    // Asks the window manager to close the window, as its close box does.
    void closeWindow(const QString& window);
    void minimiseWindow(const QString& window);

    // The icon that pid shows in the tray host, once it is embedded there.
    std::optional<TrayIconWindow> trayIcon(qint64 pid);
    std::optional<TrayIconWindow> waitForTrayIcon(qint64 pid,
                                                  std::chrono::milliseconds timeout = kPatience);
    // What the icon shows now; nothing when it cannot be read.
    std::optional<TrayIconPixels> trayIconPixels(const TrayIconWindow& icon);
    // Moves the real pointer onto the icon's centre and clicks (1 left, 2 middle, 3 right);
    // a click right after another waits out the double-click time, so each stays single.
    void click(const TrayIconWindow& icon, int button = 1);
    // Presses keys as the keyboard does ("Down", "Return", "ctrl+a").
    void pressKeys(const QStringList& keys);
    // The windows of pid that are on the screen now.
    QStringList visibleWindows(qint64 pid);

    // Runs an X client tool against the session's display; its standard output.
    struct ToolResult {
        int exitCode;
        QString output;
    };
    ToolResult runTool(const QString& program, const QStringList& arguments);

    // The logs of every program the session started, each under its name and id.
    QString logs() const;

private:
    bool startXServer();
    // Starts a program that prints one line (an address, a number) when ready; that line.
    std::optional<QString> startAndReadLine(const QString& name, const QString& program,
                                            const QStringList& arguments);
    void fail(const QString& why);

    QTemporaryDir m_root;
    QString m_display;
    QString m_error;
    QString m_trayHostWindow;
    QSize m_screenSize{1280, 800};
    QElapsedTimer m_lastClick;
    QProcessEnvironment m_environment;
    std::deque<std::unique_ptr<ChildProcess>> m_processes;
};

// A test with its own running desktop; the logs of every program it started are printed when
// it fails.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.start()) << session.error().toStdString(); }
    void TearDown() override;

    DesktopSession session;
};
