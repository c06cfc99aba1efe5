/*
 * Helpers shared by the scenario tests: ScreenReaderTest reads and presses the program's controls
 * through its accessibility tree, polling with WaitUntil until what it looks for appears. Free
 * functions run external tools with a time limit, list 7za archives and split the program's
 * history log into lines. SetUp must have started the accessibility bus before any tree can be
 * read.
 */
#include "scenario_support.h"

#include "support/test_environment.h"

#include <QProcess>
#include <QRegularExpression>

namespace {
const QString kBackupList = QStringLiteral("File(s) To Backup");
}

void ScreenReaderTest::SetUp() {
    DesktopTest::SetUp();
    ASSERT_TRUE(session.startAccessibility()) << session.error().toStdString();
}

// nullopt means the list could not be found yet, which differs from a list found with no rows.
std::optional<QStringList> ScreenReaderTest::listRows(qint64 pid) {
    const auto tree = session.accessibleTree(pid);
    const AccessibleObject* list = tree ? tree->find("tree", kBackupList) : nullptr;
    if (!list)
        return std::nullopt;
    QStringList rows;
    // Rows are the names of every table cell under the list, in tree order.
    for (const AccessibleObject* cell : list->findAll("table cell"))
        rows << cell->name;
    return rows;
}

bool ScreenReaderTest::press(qint64 pid, const QString& caption) {
    return WaitUntil([&] { return session.press(pid, "push button", caption); });
}

QString ScreenReaderTest::waitForStatus(qint64 pid, const QString& start) {
    QString shown;
    // shown keeps the last description read even when the wait times out, so callers can print
    // what was there instead.
    WaitUntil([&] {
        const auto tree = session.accessibleTree(pid);
        const AccessibleObject* line = tree ? tree->find("panel", "Status") : nullptr;
        shown = line ? line->description : QString();
        return shown.startsWith(start);
    });
    return shown;
}

QString ScreenReaderTest::shownFailureReport(qint64 pid) {
    const auto tree = session.accessibleTree(pid);
    const AccessibleObject* box = tree ? tree->find("alert", "Application Error") : nullptr;
    QString text;
    for (const AccessibleObject* label :
         box ? box->findAll("label") : QList<const AccessibleObject*>())
        text += label->name;
    return text;
}

QList<int> ScreenReaderTest::answerFailureReports(qint64 pid, int expected) {
    static const QRegularExpression stepText(QStringLiteral("at line (\\d+)"));
    QList<int> steps;
    QString previous;
    while (steps.size() < expected) {
        QString text;
        const bool shown = WaitUntil([&] {
            text = shownFailureReport(pid);
            return text.contains(stepText) && text != previous;
        });
        if (!shown)
            break;
        steps << stepText.match(text).captured(1).toInt();
        previous = text;
        session.press(pid, "push button", "OK", "Application Error");
    }
    // A button pressed this way reacts a moment later.
    WaitUntil([&] { return shownFailureReport(pid) != previous; });
    return steps;
}

ToolRun RunTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    // A tool that runs longer than 60 s or crashes gives exit code -1 and empty output.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return {-1, {}};
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

ToolRun SevenZip(const QStringList& arguments) {
    return RunTool(QStringLiteral("7za"), arguments);
}

QStringList ArchiveNames(const QString& archive) {
    static const QRegularExpression pathLine(QStringLiteral("^Path = (.*)$"),
                                             QRegularExpression::MultilineOption);
    QStringList names;
    // The technical listing has one "Path = " line per entry, and the first names the archive
    // itself.
    const QString listing = QString::fromUtf8(SevenZip({"l", "-slt", archive}).output);
    for (const auto& match : pathLine.globalMatch(listing))
        names << match.captured(1);
    names.removeFirst(); // the archive itself
    names.sort();
    return names;
}

QStringList HistoryLines(const QString& temporaryFolder) {
    // Lines end in CRLF; empty parts are skipped, so the trailing CRLF adds no empty line.
    return QString::fromUtf8(readFile(temporaryFolder + QStringLiteral("/Tallowick.txt")))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
