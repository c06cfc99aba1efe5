/*
 * Checks the folder scan that feeds the backup list. scanTree runs ScanFolderTree with a
 * RecordingReporter and a callback that collects each added path, then copies out the context's
 * bad names and the reporter's failure reports. Trees are built in a ScratchFolder, some through
 * POSIX calls, so names can hold raw bytes and the trees can include fifos, links and permission
 * bits. When run as root, the permission test reruns this same binary under an unprivileged id and
 * passes the tree's path through an environment variable.
 */
#include "backup_list/folder_scan.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"

#include "core/failure_locations.h"
#include "scratch_folder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Scan {
    QStringList added;
    QStringList badNames;
    QList<FailureReport> reports;
};

// Added paths arrive through the callback in scan order; bad names are read from the context only
// after ScanFolderTree returns.
Scan scanTree(const QString& folder, const QString& pattern) {
    RecordingReporter reporter;
    Scan scan;
    ScanContext context{reporter, [&](const QString& path) { scan.added.append(path); }};
    ScanFolderTree(folder, pattern, context);
    scan.badNames = context.badNames;
    scan.reports = reporter.reports;
    return scan;
}

QStringList under(const QString& root, const QStringList& relative) {
    QStringList paths;
    for (const QString& each : relative)
        paths.append(root + QLatin1Char('/') + each);
    return paths;
}

// A file or folder whose name is raw bytes, as another program may leave it.
void makeRaw(const QString& folder, const QByteArray& name, bool asFolder) {
    // The path is built as bytes and handed to mkdir/open directly, so a name that is not valid
    // UTF-8 reaches the disk unchanged; an ASSERT here ends only this helper, not the calling
    // test.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    if (asFolder) {
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        return;
    }
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
}
} // namespace

TEST(FolderScanTest, AddsMatchingFilesLevelByLevel) {
    ScratchFolder dir;
    const QString root = dir.path();
    for (const char* name :
         {"a.txt", "b.doc", "Upper.TXT", "~lock.txt", ".hidden.txt", ".readonly.txt", "sub1/c.txt",
          "sub1/deep/d.txt", "sub1/deep/deeper/e.doc", "sub2/f.txt", "sub2/~g.txt",
          ".hiddenfolder/h.txt", "odd?name/i.txt", "ctl\x01name/j.txt"})
        writeFile(root + "/" + name, "x");
    // The file is read-only for everyone, yet the expected lists still hold it.
    QFile::setPermissions(root + "/.readonly.txt", QFile::ReadOwner | QFile::ReadGroup);
    // A fifo matches *.txt by name but is in no expected list, unlike link-to-a.txt, a link to a
    // regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/fifo.txt").constData(), 0600), 0);
    QFile::link(root + "/a.txt", root + "/link-to-a.txt");
    // A link from sub2 back to the top folder; no expected path runs through sub2/back-to-top, so
    // the scan does not follow it round.
    QFile::link(root, root + "/sub2/back-to-top");

    struct Case {
        QString folder;
        QString pattern;
        QStringList expected;
    };
    // Order is the start folder's own files, then every file one level down, then two, and so on,
    // each level sorted without regard to case (.readonly.txt, a.txt, b.doc, link-to-a.txt,
    // Upper.TXT). Names starting with ~, .hidden.txt and folders whose names hold ? or a control
    // character are in no list, yet badNames stays empty. *.txt also matches Upper.TXT, and root +
    // "//" still gives single-slash paths.
    const Case cases[] = {
        {root, "*.*",
         under(root, {".readonly.txt", "a.txt", "b.doc", "link-to-a.txt", "Upper.TXT",
                      ".hiddenfolder/h.txt", "sub1/c.txt", "sub2/f.txt", "sub1/deep/d.txt",
                      "sub1/deep/deeper/e.doc"})},
        {root + "//", "*.txt",
         under(root, {".readonly.txt", "a.txt", "link-to-a.txt", "Upper.TXT", ".hiddenfolder/h.txt",
                      "sub1/c.txt", "sub2/f.txt", "sub1/deep/d.txt"})},
        {root + "/sub1/deep", "*.doc", under(root, {"sub1/deep/deeper/e.doc"})},
        {root + "/sub2", "*.pdf", {}},
    };
    for (const Case& c : cases) {
        const Scan scan = scanTree(c.folder, c.pattern);
        EXPECT_EQ(scan.added, c.expected)
            << c.folder.toStdString() << " " << c.pattern.toStdString();
        EXPECT_TRUE(scan.badNames.isEmpty());
        EXPECT_TRUE(scan.reports.isEmpty());
    }
}

TEST(FolderScanTest, NamesThatAreNotTextAreReportedNotSkipped) {
    ScratchFolder dir;
    const QString root = dir.path();
    writeFile(root + "/good.txt", "x");
    // \xff never occurs in UTF-8, so this file and the folder below get names that do not decode.
    makeRaw(root, "bad\xff.txt", false);
    makeRaw(root, "dir\xfe", true);
    writeFile(root + "/dir\xc3\xa9/inside.txt", "x"); // valid UTF-8: é
    makeRaw(root + "/dir\xc3\xa9",
            "also\xc0\xaf"
            "bad.txt",
            false); // an overlong "/"

    const Scan scan = scanTree(root, "*.*");
    EXPECT_EQ(scan.added, under(root, {"good.txt", "dir\xc3\xa9/inside.txt"}));
    // Each undecodable byte comes back as U+FFFD, so the two-byte overlong sequence gives two.
    // These names go to badNames, never to the added list, and the folder is named ahead of the
    // file beside it.
    EXPECT_EQ(scan.badNames,
              under(root, {QStringLiteral("dir\uFFFD"), QStringLiteral("bad\uFFFD.txt"),
                           QStringLiteral("dir\u00e9/also\uFFFD\uFFFDbad.txt")}));
    // ListFolderFiles looks one level only, gives names relative to the folder and leaves the
    // undecodable file out.
    EXPECT_EQ(ListFolderFiles(root, "*.txt"), QStringList({"good.txt"}));
}

TEST(FolderScanTest, DeepTreesPastTheOldPathLimitAreScanned) {
    ScratchFolder dir;
    QString deep = dir.path();
    // Each level adds a slash and 50 letters, so eight levels add 408 characters to the scratch
    // path.
    for (int level = 0; level < 8; ++level)
        deep += "/" + QString(50, QLatin1Char('a' + level));
    ASSERT_GT(deep.size(), 400);
    writeFile(deep + "/bottom.txt", "x");
    EXPECT_EQ(scanTree(dir.path(), "*.*").added, QStringList({deep + "/bottom.txt"}));
}

TEST(FolderScanTest, FoldersThatCannotBeListedAddNothing) {
    ScratchFolder dir;
    const QString gone = dir.path() + "/gone";
    // One name of 300 characters, longer than common file systems allow for a single name.
    const QString tooLong = dir.path() + "/" + QString(300, QLatin1Char('n'));
    struct Case {
        QString folder;
        QList<int> reportedSteps;
    };
    const Case cases[] = {
        {gone, {}},                  // vanished before the scan: nothing to say
        {tooLong, {kListFilesStep}}, // the system refuses the name: reported, scan ends
    };
    for (const Case& c : cases) {
        const Scan scan = scanTree(c.folder, "*.*");
        EXPECT_TRUE(scan.added.isEmpty());
        QList<int> steps;
        for (const FailureReport& report : scan.reports) {
            steps.append(report.step);
            EXPECT_EQ(report.location, FailureLocation::FolderScan);
            EXPECT_FALSE(report.description.isEmpty());
        }
        EXPECT_EQ(steps, c.reportedSteps) << c.folder.toStdString();
    }
}

TEST(FolderScanTest, HasOddCharacters) {
    struct Case {
        QString name;
        bool odd;
    };
    // Odd here means ?, an ASCII or C1 control character (tab, DEL, U+0085) or a lone surrogate;
    // letters outside ASCII and U+00A0, just past the C1 range, are not odd.
    const Case cases[] = {
        {"plain name", false},
        {QStringLiteral("caf\u00e9 \u65e5\u672c"), false},
        {"what?", true},
        {"tab\there", true},
        {QStringLiteral("del\u007f"), true},
        {QStringLiteral("c1\u0085"), true},
        {QStringLiteral("after\u00a0c1"), false},
        {QString(QChar(0xd800)) + "lone", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasOddCharacters(c.name), c.odd) << c.name.toStdString();
}

namespace {
// Set only for the child run, holding the path of the tree the parent built.
const char kUnreadableTreeVariable[] = "TALLOWICK_UNREADABLE_TREE";

// root holds a.txt, open/b.txt, a folder only its owner may open, and one that may be
// entered but not listed.
void makeUnreadableTree(const QString& root) {
    writeFile(root + "/a.txt", "x");
    writeFile(root + "/open/b.txt", "x");
    writeFile(root + "/locked/secret.txt", "x");
    writeFile(root + "/locked/inner/x.txt", "x");
    // The files are written before the chmod calls below, while every folder is still writable.
    // 0711 lets others enter listless but not list it, and the root of the tree is set to 0755 so
    // others may list it.
    writeFile(root + "/listless/y.txt", "x");
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0700);
    ::chmod(QFile::encodeName(root + "/listless").constData(), 0711);
    ::chmod(QFile::encodeName(root).constData(), 0755);
}

void expectUnreadableFoldersAddNothing(const QString& root) {
    const Scan scan = scanTree(root, "*.*");
    // Neither the locked nor the listless folder adds anything, and neither yields a failure
    // report.
    EXPECT_EQ(scan.added, under(root, {"a.txt", "open/b.txt"}));
    EXPECT_TRUE(scan.reports.isEmpty());
    EXPECT_TRUE(scanTree(root + "/locked", "*.*").added.isEmpty());

    RecordingReporter reporter;
    QStringList dropped;
    ScanContext context{reporter, [&](const QString& path) { dropped.append(path); }};
    ScanDroppedItems(under(root, {"locked", "listless", "a.txt"}), context);
    EXPECT_EQ(dropped, under(root, {"a.txt"}));
    EXPECT_TRUE(reporter.reports.isEmpty());
}
} // namespace

TEST(FolderScanTest, FoldersThatMayNotBeReadAreLeftOut) {
    const QString given = qEnvironmentVariable(kUnreadableTreeVariable);
    if (!given.isEmpty()) {
        expectUnreadableFoldersAddNothing(given); // the unprivileged run below
        return;
    }
    ScratchFolder dir;
    const QString root = dir.path() + "/tree";
    makeUnreadableTree(root);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    if (::geteuid() != 0) {
        expectUnreadableFoldersAddNothing(root);
        return;
    }
    // Permission bits do not hold for root: run this test again as an unprivileged user.
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "running as root without setpriv: no unprivileged user to test with";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kUnreadableTreeVariable, root);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this binary, filtered to this one test, with user and group id 65534 and no extra
    // groups, so permission bits apply again.
    child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                            QCoreApplication::applicationFilePath(),
                            "--gtest_filter=FolderScanTest.FoldersThatMayNotBeReadAreLeftOut"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Permission denied with no [ RUN line means the child never reached the test, so its result
    // says nothing about the scan.
    if (output.contains("Permission denied") && !output.contains("[ RUN"))
        GTEST_SKIP() << "the unprivileged user cannot start the tests here:\n"
                     << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A zero exit code is not enough: a filter that matched nothing would also exit 0 but print 0
    // tests.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
