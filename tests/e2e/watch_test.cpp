#include "desktop_session.h"
#include "scenario_support.h"
#include "support/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

#include <sys/stat.h>

namespace {
ino_t InodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}
} // namespace

// With the one-day interval only the watch on changed files can make a copy: a save through a
// rename gets its copy once the file has been quiet, and then, with nothing listed changing,
// no copy comes. The copies land beside the files, in the folder that is watched.
TEST_F(DesktopTest, ASavedFileIsBackedUpShortlyAfterwardsAndAnUnchangedOneIsNot) {
    const QString folder = session.root() + "/work";
    const QString report = folder + "/report.txt";
    const QString notes = folder + "/notes.txt";
    writeFile(report, "draft");
    writeFile(notes, "notes");
    session.writeSettings("[Tallowick]\nOftenIndex=15\nOnChange=On\nInclude%20Date=Off\nFiles=\"" +
                          report.toUtf8() + ";" + notes.toUtf8() + ";\"\n");
    ChildProcess& program = session.startTallowick();
    const auto window = session.waitForWindow("Tallowick", program.pid());
    ASSERT_TRUE(window);

    // As editors save: the new text under another name, renamed over the old file.
    writeFile(report + ".tmp", "final");
    QElapsedTimer sinceSave;
    sinceSave.start();
    ASSERT_EQ(std::rename(QFile::encodeName(report + ".tmp").constData(),
                          QFile::encodeName(report).constData()),
              0);
    const QString backup = report + " Backup.txt";
    ASSERT_TRUE(WaitForFile(backup, std::chrono::seconds(12)));
    RecordProperty("save_to_copy_ms", static_cast<int>(sinceSave.elapsed()));
    EXPECT_EQ(readFile(backup), "final");
    ASSERT_TRUE(WaitUntil([&] { return HistoryLines(session.tempFolder()).size() == 1; }));
    EXPECT_TRUE(
        HistoryLines(session.tempFolder()).first().startsWith("report.txt was backup saved at "));

    // A minute: long enough for any change heard meanwhile (the copy just written beside the
    // file, an editor's lock file) to have come due, quiet period and spacing both.
    const auto files = [&] {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    QStringList expected = files();
    const ino_t copy = InodeOf(backup);
    writeFile(folder + "/.~lock.report.txt#", "editor");
    expected.append(".~lock.report.txt#");
    expected.sort();
    QThread::sleep(60);
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(InodeOf(backup), copy); // the copy made stays the only one
    EXPECT_EQ(HistoryLines(session.tempFolder()).size(), 1);
    EXPECT_FALSE(QFile::exists(notes + " Backup.txt"));

    session.closeWindow(*window);
    EXPECT_EQ(program.waitForExit(), 0);
}
