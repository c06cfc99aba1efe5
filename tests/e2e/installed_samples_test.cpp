/*
 * Copies the built program and its samples into a folder, then makes both that folder and its
 * Samples folder refuse writes before starting the program from there. It checks that loading the
 * samples lists copies under the user's data folder, that a Backup Now run saves each copy without
 * a "not backed up" line, and that the program's own Samples folder keeps exactly its files.
 */
#include "scenario_support.h"
#include "support/test_environment.h"
#include "support/unwritable_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The program installed where the user cannot write, as a package puts it: the samples it
// lists are the user's own copies, and a backup of each goes beside it.
TEST_F(ScreenReaderTest, SamplesOfAProgramFolderThatCannotBeWrittenBackUp) {
    const QString underTest = qEnvironmentVariable("TALLOWICK_UNDER_TEST", TALLOWICK_BINARY);
    // canonicalFilePath resolves links, so the Samples folder is looked for beside the real binary
    // rather than beside a link to it.
    const QFileInfo built(QFileInfo(underTest).canonicalFilePath());
    const QString installed = session.root() + "/installed";
    const QString samples = installed + "/Samples";
    ASSERT_TRUE(QDir().mkpath(samples));
    ASSERT_TRUE(QFile::copy(built.filePath(), installed + "/tallowick"));
    const QStringList names =
        QDir(built.path() + "/Samples").entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no samples beside " << built.filePath().toStdString();
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(built.path() + "/Samples/" + name, samples + "/" + name));

    const UnwritableFolder unwritableProgram(installed);
    const UnwritableFolder unwritableSamples(samples);
    // Either folder staying writable would let the program write into its own folder, so the test
    // is skipped rather than run without the refusal.
    if (!unwritableProgram.made() || !unwritableSamples.made())
        GTEST_SKIP() << "no way to make a folder refuse writes here (neither permissions, "
                        "chattr +i nor a read-only bind mount)";

    session.writeSettings("[Tallowick]\nStartStopState=Off\n");
    ChildProcess& program = session.startProgram("tallowick", installed + "/tallowick");
    ASSERT_TRUE(session.waitForWindow("Tallowick", program.pid()));
    ASSERT_TRUE(press(program.pid(), "Load Sample/Example Files"));
    ASSERT_TRUE(press(program.pid(), "No")); // do not open the samples' folder

    // The rows must be these copies, in the same order as the names, not the files in the
    // program's folder.
    const QString copies = session.home() + "/.local/share/tallowick/Samples";
    QStringList expected;
    for (const QString& name : names)
        expected << copies + "/" + name;
    QStringList rows;
    EXPECT_TRUE(WaitUntil([&] {
        rows = listRows(program.pid()).value_or(QStringList());
        return rows == expected;
    })) << rows.join(", ").toStdString();

    ASSERT_TRUE(press(program.pid(), "Backup Now (Test)"));
    const QString status = waitForStatus(program.pid(), "Auto Backup Complete at ");
    EXPECT_TRUE(status.startsWith("Auto Backup Complete at ")) << status.toStdString();
    const QStringList log = HistoryLines(session.tempFolder());
    EXPECT_EQ(log.size(), names.size());
    for (const QString& line : log)
        EXPECT_FALSE(line.contains("not backed up")) << line.toStdString();
    // Each copy has its backup beside it; the program's folder is as it was.
    EXPECT_EQ(QDir(copies).entryList(QDir::Files).size(), 2 * names.size());
    EXPECT_EQ(QDir(samples).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);

    session.closeWindow(*session.waitForWindow("Tallowick", program.pid()));
    EXPECT_EQ(program.waitForExit(), 0);
}
