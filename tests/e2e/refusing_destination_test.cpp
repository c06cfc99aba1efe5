#include "scenario_support.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

// Destinations that refuse to be written: each entry is reported, nothing earlier is lost.

namespace {
// RunTool reports -1 when the tool does not finish normally, so any nonzero result counts as
// failure.
int Run(const QString& program, const QStringList& arguments) {
    return RunTool(program, arguments).exitCode;
}

// Makes a folder unwritable for the test's life: immutable where the file system allows it,
// else a read-only bind mount of itself. Both need root.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& folder)
        : m_folder(folder) {
        // Immutability is tried first; the undo command is stored so the destructor can reverse
        // whichever step worked.
        if (Run("chattr", {"+i", folder}) == 0) {
            m_undo = {"chattr", {"-i", folder}};
            // The text of the error the program is expected to log for each file that cannot be
            // written here.
            m_refusal = QString::fromLocal8Bit(std::strerror(EPERM));
        } else if (Run("mount", {"--bind", folder, folder}) == 0) {
            m_undo = {"umount", {folder}};
            m_refusal = QString::fromLocal8Bit(std::strerror(EROFS));
            // If the read-only remount fails, m_undo is already set, so the destructor still
            // unmounts, while m_made stays false.
            if (Run("mount", {"-o", "remount,ro,bind", folder}) != 0)
                return;
        } else {
            return;
        }
        // The folder counts as unwritable only when opening a probe file for writing fails.
        m_made = !QFile(folder + "/probe").open(QIODevice::WriteOnly);
    }
    ~UnwritableFolder() {
        if (!m_undo.first.isEmpty())
            Run(m_undo.first, m_undo.second);
    }
    bool made() const { return m_made; }
    // What the system answers to a write there.
    const QString& refusal() const { return m_refusal; }

private:
    QString m_folder;
    std::pair<QString, QStringList> m_undo;
    QString m_refusal;
    bool m_made = false;
};

// A file system of 1 MiB mounted on a folder for the test's life.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder)
        : m_folder(folder)
        , m_mounted(Run("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", folder}) == 0) {}
    ~SmallFileSystem() {
        if (m_mounted)
            Run("umount", {m_folder});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted;
};
} // namespace

class RefusingDestinationTest : public ScreenReaderTest {
protected:
    void SetUp() override {
        ScreenReaderTest::SetUp();
        QDir().mkpath(destination);
        // notes.txt is 200 KiB and big.bin is 2 MiB; big.bin alone exceeds the 1 MiB tmpfs.
        writeFile(sources + "/notes.txt", QByteArray(200 * 1024, 'n'));
        writeFile(sources + "/big.bin", QByteArray(2 * 1024 * 1024, 'b'));
    }

    void writeEarlierBackups() {
        writeFile(destination + "/notes.txt Backup.txt", "earlier notes");
        writeFile(destination + "/big.bin Backup.bin", QByteArray(900 * 1024, 'e'));
        // Names and contents are recorded in the same order so they can be compared entry by entry
        // after the run.
        earlier = QDir(destination).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : earlier)
            earlierContent << readFile(destination + u'/' + name);
    }

    // A Backup Now run over both files: each is refused, the earlier backups stay, each
    // refusal is in the log and the status line says the run had problems.
    void expectTheRunToKeepEverything(const QString& reason) {
        // The settings point Path at the destination and list both sources in Files, each followed
        // by ';', so the run backs up notes.txt and then big.bin.
        session.writeSettings("[Tallowick]\nStartStopState=Off\nWhereOption=1\n"
                              "Include%20Date=Off\nPath=" +
                              destination.toUtf8() + "/\nFiles=\"" + sources.toUtf8() +
                              "/notes.txt;" + sources.toUtf8() + "/big.bin;\"\n");
        ChildProcess& program = session.startTallowick();
        ASSERT_TRUE(session.waitForWindow("Tallowick", program.pid()));
        ASSERT_TRUE(press(program.pid(), "Backup Now (Test)"));
        const QString status =
            waitForStatus(program.pid(), "Auto Backup finished with 2 problem(s) at ");
        EXPECT_TRUE(status.startsWith("Auto Backup finished with 2 problem(s) at "))
            << status.toStdString();
        const QStringList log = HistoryLines(session.tempFolder());
        ASSERT_EQ(log.size(), 2);
        // The log lines follow the order of the Files setting.
        EXPECT_TRUE(log[0].startsWith("notes.txt was not backed up at ")) << log[0].toStdString();
        EXPECT_TRUE(log[1].startsWith("big.bin was not backed up at ")) << log[1].toStdString();
        for (const QString& line : log)
            EXPECT_TRUE(line.endsWith(": " + reason)) << line.toStdString();
        // Listed with the same flags as the snapshot, so an added or removed file, hidden ones
        // included, fails this check.
        EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden), earlier);
        for (qsizetype i = 0; i < earlier.size(); ++i)
            EXPECT_EQ(readFile(destination + u'/' + earlier[i]), earlierContent[i]);
        session.closeWindow(*session.waitForWindow("Tallowick", program.pid()));
        EXPECT_EQ(program.waitForExit(), 0);
    }

    // session belongs to the base class, so it already exists when these members are initialised.
    const QString sources = session.root() + "/sources";
    const QString destination = session.root() + "/backups";
    QStringList earlier;
    QList<QByteArray> earlierContent;
};

TEST_F(RefusingDestinationTest, AnUnwritableFolderKeepsTheEarlierBackups) {
    writeEarlierBackups();
    // The earlier backups are written first, while the folder still accepts them.
    const UnwritableFolder unwritable(destination);
    if (!unwritable.made())
        GTEST_SKIP() << "neither chattr +i nor a read-only bind mount works here (both need "
                        "root); the unwritable destination is not tried";
    expectTheRunToKeepEverything(unwritable.refusal());
}

TEST_F(RefusingDestinationTest, AFullFileSystemKeepsTheEarlierBackups) {
    const SmallFileSystem small(destination);
    if (!small.mounted())
        GTEST_SKIP() << "a 1 MiB tmpfs cannot be mounted here (needs root); the full "
                        "destination is not tried";
    writeEarlierBackups();
    // After the 900 KiB earlier backup, about 124 KiB of the 1024 KiB remain, so neither 200 KiB
    // notes.txt nor 2 MiB big.bin fits.
    expectTheRunToKeepEverything(QString::fromLocal8Bit(std::strerror(ENOSPC)));
}
