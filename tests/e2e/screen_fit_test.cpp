#include "desktop_session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <ostream>

namespace {
int Captured(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A window's place on the screen with the window manager's frame around it.
QRect FrameOf(DesktopSession& session, const QString& window) {
    const QString info = session.runTool("xwininfo", {"-id", window}).output;
    const QRect client(Captured(info, "Absolute upper-left X:\\s+(-?\\d+)"),
                       Captured(info, "Absolute upper-left Y:\\s+(-?\\d+)"),
                       Captured(info, "Width:\\s+(\\d+)"), Captured(info, "Height:\\s+(\\d+)"));
    // left, right, top, bottom
    const QStringList extents = session.runTool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"})
                                    .output.section(u'=', 1)
                                    .split(u',', Qt::SkipEmptyParts);
    if (extents.size() != 4)
        return client;
    return client.adjusted(-extents[0].toInt(), -extents[2].toInt(), extents[1].toInt(),
                           extents[3].toInt());
}

// The object and every one below it, in tree order.
QList<const AccessibleObject*> AllObjects(const AccessibleObject& object) {
    QList<const AccessibleObject*> all{&object};
    for (const AccessibleObject& child : object.children)
        all.append(AllObjects(child));
    return all;
}

std::string Shown(const QRect& rect) {
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y())
        .toStdString();
}
} // namespace

// The window on a 1920 x 1080 screen at 200 % scaling.
class ScaledScreenTest : public DesktopTest {
protected:
    void SetUp() override {
        session.setScreenSize(kScreen.size());
        DesktopTest::SetUp();
        session.environment().insert("QT_SCALE_FACTOR", "2");
    }

    const QRect kScreen{0, 0, 1920, 1080};
};

TEST_F(ScaledScreenTest, TheWholeWindowIsOnTheScreenAndCanBeMadeSmaller) {
    session.writeSettings("[Tallowick]\nStartStopState=Off\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);
    ASSERT_TRUE(session.waitForWindowState(*window, WindowState::Shown));

    QRect frame;
    const bool onScreen = WaitUntil([&] {
        frame = FrameOf(session, *window);
        return kScreen.contains(frame);
    });
    EXPECT_TRUE(onScreen) << Shown(frame);
    // Drawn at twice the size: wider than the whole window is at 100 %.
    EXPECT_GT(frame.width(), 1400) << Shown(frame);

    // Smaller than its first size, as a person would drag its edge.
    const QRect first = frame;
    session.runTool("xdotool", {"windowsize", *window, "1200", "600"});
    EXPECT_TRUE(WaitUntil([&] {
        frame = FrameOf(session, *window);
        return frame.width() < first.width() && frame.height() < first.height();
    })) << Shown(frame);

    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}

// The window at its first size on common screens, in each language, as a screen reader reads
// it: every button and check box lies inside the window, and no scroll bar is needed to reach
// any of them. On the small scaled screens only the options may be folded away.
struct ScreenCase {
    const char* name;
    QSize screen;
    const char* scale;
    const char* language; // LANG
    int fontPoints;       // the desktop's font; 0 for Qt's own
    bool optionsMayFold;
    // What a person uses every day, by its name in that language: never folded away.
    QStringList dailyButtons;
    QStringList dailyLists;
    QString foldName; // the button that opens the folded options
};

void PrintTo(const ScreenCase& screenCase, std::ostream* out) {
    *out << screenCase.name;
}

namespace {
const QStringList kEnglishButtons = {"Add File(s)", "Add All File(s) In Folder",
                                     "Turn On Auto Backup", "Backup Now (Test)"};
const QStringList kEnglishLists = {"File(s) To Backup", "How often would you like to backup?",
                                   "Status", "Last backup"};
const QStringList kGermanButtons = {"Datei(en) hinzufügen", "Alle Dateien im Ordner hinzufügen",
                                    "Automatische Sicherung einschalten", "Jetzt sichern (Test)"};
const QStringList kGermanLists = {"Zu sichernde Datei(en)", "Wie oft möchten Sie sichern?",
                                  "Status", "Letzte Sicherung"};

const QString kEnglishFold = "Backup Folder and Options";
const QString kGermanFold = "Sicherungsordner und Optionen";

const ScreenCase kScreenCases[] = {
    {"English1280x800",
     {1280, 800},
     "1",
     "en_US.UTF-8",
     0,
     false,
     kEnglishButtons,
     kEnglishLists,
     kEnglishFold},
    {"German1280x800",
     {1280, 800},
     "1",
     "de_DE.UTF-8",
     0,
     false,
     kGermanButtons,
     kGermanLists,
     kGermanFold},
    {"English12pt",
     {1280, 800},
     "1",
     "en_US.UTF-8",
     12,
     false,
     kEnglishButtons,
     kEnglishLists,
     kEnglishFold},
    {"German12pt",
     {1280, 800},
     "1",
     "de_DE.UTF-8",
     12,
     false,
     kGermanButtons,
     kGermanLists,
     kGermanFold},
    {"English2x",
     {1920, 1080},
     "2",
     "en_US.UTF-8",
     0,
     true,
     kEnglishButtons,
     kEnglishLists,
     kEnglishFold},
    {"German2x",
     {1920, 1080},
     "2",
     "de_DE.UTF-8",
     0,
     true,
     kGermanButtons,
     kGermanLists,
     kGermanFold},
    {"English1_5x",
     {1366, 768},
     "1.5",
     "en_US.UTF-8",
     0,
     true,
     kEnglishButtons,
     kEnglishLists,
     kEnglishFold},
    {"German1_5x",
     {1366, 768},
     "1.5",
     "de_DE.UTF-8",
     0,
     true,
     kGermanButtons,
     kGermanLists,
     kGermanFold},
};

const QStringList kControlRoles = {"push button", "check box", "radio button"};
} // namespace

class ScreenFitTest : public DesktopTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        session.setScreenSize(GetParam().screen);
        DesktopTest::SetUp();
        ASSERT_TRUE(session.startAccessibility()) << session.error().toStdString();
        QProcessEnvironment& environment = session.environment();
        environment.insert("QT_SCALE_FACTOR", GetParam().scale);
        for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"})
            environment.insert(name, GetParam().language);
        environment.insert("LANGUAGE", QString::fromLatin1(GetParam().language).left(2));
        if (GetParam().fontPoints > 0)
            useDesktopFont(GetParam().fontPoints);
    }

    // A desktop whose settings name a larger font, as KDE's font dialog writes it.
    void useDesktopFont(int points) {
        QFile settings(session.configHome() + "/kdeglobals");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[General]\nfont=Sans Serif,%1,-1,5,50,0,0,0,0,0\n")
                           .arg(points)
                           .toUtf8());
        session.environment().insert("XDG_CURRENT_DESKTOP", "KDE");
        session.environment().insert("KDE_SESSION_VERSION", "5");
    }

    // The program's window as a screen reader reads it, once its controls are there and
    // accepted holds for them.
    std::optional<AccessibleObject> windowObject(
        qint64 pid, const std::function<bool(const AccessibleObject&)>& accepted =
                        [](const AccessibleObject&) { return true; }) {
        std::optional<AccessibleObject> found;
        std::optional<AccessibleObject> tree;
        WaitUntil([&] {
            found.reset();
            tree = session.accessibleTree(pid, true);
            if (!tree)
                return false;
            for (const AccessibleObject& child : tree->children) {
                if (child.name == "Tallowick" && child.findAll("push button").size() > 4 &&
                    accepted(child))
                    found = child;
            }
            return found.has_value();
        });
        if (!found && tree) {
            for (const AccessibleObject& child : tree->children)
                ADD_FAILURE() << "a window: " << child.role.toStdString() << " \""
                              << child.name.toStdString() << "\" with "
                              << child.findAll("push button").size() << " buttons";
        }
        return found;
    }

    // The first object of that name that is not a list's column title.
    static const AccessibleObject* Named(const AccessibleObject& window, const QString& name) {
        for (const AccessibleObject* object : AllObjects(window)) {
            if (object->name == name && object->role != "table column header")
                return object;
        }
        return nullptr;
    }

    // What a person uses every day is on the screen; foldedAway counts the other controls that
    // are not.
    void expectDailyControlsShown(const AccessibleObject& window, int& foldedAway) {
        const ScreenCase& screenCase = GetParam();
        for (const QString& name : screenCase.dailyButtons + screenCase.dailyLists) {
            const AccessibleObject* object = Named(window, name);
            ASSERT_NE(object, nullptr) << name.toStdString();
            EXPECT_TRUE(object->has("showing")) << "folded away: " << name.toStdString();
        }
        foldedAway = 0;
        for (const QString& role : kControlRoles) {
            for (const AccessibleObject* control : window.findAll(role)) {
                if (!control->has("showing") && control->name != screenCase.foldName)
                    ++foldedAway;
            }
        }
    }

    // Everything shown lies inside the window, and nothing scrolls sideways; with
    // scrollBarsAllowed unset, nothing scrolls at all.
    static void ExpectInsideWithoutScrolling(const AccessibleObject& window,
                                             bool scrollBarsAllowed) {
        for (const AccessibleObject* object : AllObjects(window)) {
            // Rows scrolled out of a long list are not on the screen, and need not be.
            if (!object->has("showing") || object->role == "table cell")
                continue;
            const std::string what =
                (object->role + " \"" + object->name + "\" at ").toStdString() +
                Shown(object->extents);
            // A list longer than its box scrolls inside it, and its scroll bar is not read out
            // as one; every other scroll bar means something is out of sight.
            if (object->role == "scroll bar") {
                EXPECT_TRUE(scrollBarsAllowed) << what;
                EXPECT_GT(object->extents.height(), object->extents.width()) << what;
            } else if (!scrollBarsAllowed) {
                EXPECT_TRUE(window.extents.contains(object->extents)) << what;
            }
        }
        // Each list's column is no wider than the list.
        for (const char* role : {"tree", "tree table", "table"}) {
            for (const AccessibleObject* list : window.findAll(role)) {
                for (const AccessibleObject* header : list->findAll("table column header")) {
                    EXPECT_LE(header->extents.right(), list->extents.right())
                        << list->name.toStdString() << " at " << Shown(list->extents)
                        << ", its column " << Shown(header->extents);
                }
            }
        }
    }

    void expectOnScreen(const QString& windowId) {
        QRect frame;
        EXPECT_TRUE(WaitUntil([&] {
            frame = FrameOf(session, windowId);
            return QRect(QPoint(), GetParam().screen).contains(frame);
        })) << "window "
            << Shown(frame);
    }

    void saveScreenshot(const QString& windowId, const QString& name) {
        const QString folder = qEnvironmentVariable("TALLOWICK_SCREENSHOT_FOLDER");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        session.runTool(QStringLiteral(TRAY_PROBE_BINARY),
                        {"--grab", windowId, folder + '/' + name + ".png"});
    }
};

TEST_P(ScreenFitTest, EveryControlIsInsideTheWindowWithoutScrollBars) {
    const ScreenCase& screenCase = GetParam();
    // A few files, one with a long name: it is shortened, never scrolled to.
    QByteArray files;
    const QString longName = QString("minutes of the monthly meeting ").repeated(4) + ".txt";
    QDir().mkpath(session.home() + "/Documents");
    for (const QString& name :
         {QStringLiteral("report.odt"), QStringLiteral("budget.ods"), longName}) {
        const QString path = session.home() + "/Documents/" + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        files += path.toUtf8() + ';';
    }
    session.writeSettings("[Tallowick]\nStartStopState=Off\nFiles=\"" + files + "\"\n");
    ChildProcess& program = session.startTallowick();
    const auto windowId = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(windowId);
    ASSERT_TRUE(session.waitForWindowState(*windowId, WindowState::Shown));
    expectOnScreen(*windowId);

    const auto window = windowObject(program.pid());
    ASSERT_TRUE(window);
    int foldedAway = 0;
    {
        SCOPED_TRACE("first size, window " + Shown(window->extents));
        expectDailyControlsShown(*window, foldedAway);
        ExpectInsideWithoutScrolling(*window, false);
    }
    std::cout << screenCase.name << ": window " << Shown(window->extents) << ", " << foldedAway
              << " controls folded away\n";
    saveScreenshot(*windowId, screenCase.name);

    if (foldedAway > 0) {
        EXPECT_TRUE(screenCase.optionsMayFold) << foldedAway << " controls not shown";
        // Folded options open from a button that the keyboard reaches too.
        const AccessibleObject* fold = Named(*window, screenCase.foldName);
        ASSERT_NE(fold, nullptr);
        EXPECT_TRUE(fold->has("showing") && fold->has("focusable"));
        ASSERT_TRUE(session.press(program.pid(), fold->role, screenCase.foldName));
        const auto opened = windowObject(program.pid(), [](const AccessibleObject& shown) {
            for (const AccessibleObject* control : shown.findAll("check box")) {
                if (!control->has("showing"))
                    return false;
            }
            return true;
        });
        ASSERT_TRUE(opened);
        SCOPED_TRACE("options open, window " + Shown(opened->extents));
        expectOnScreen(*windowId);
        int stillFolded = 0;
        expectDailyControlsShown(*opened, stillFolded);
        EXPECT_EQ(stillFolded, 0);
        ExpectInsideWithoutScrolling(*opened, true);
        saveScreenshot(*windowId, QString::fromLatin1(screenCase.name) + "-open");
    }

    session.closeWindow(*windowId);
    EXPECT_EQ(program.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });
