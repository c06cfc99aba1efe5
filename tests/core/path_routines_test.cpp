/*
 * Checks two groups of path helpers. NormalizeBackslashes is checked against tables of input and
 * expected output, once for each path style. IsFolder and IsExistingFile are checked on a
 * temporary folder that holds one node of each awkward kind: a hidden file, a link to a file, a
 * dangling link, a FIFO, a bound Unix socket, a device, a missing name and a wildcard pattern.
 */
#include "core/path_routines.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// In Windows style, a leading run of backslashes always ends up as exactly two, so one leading
// backslash gains one. A single backslash inside the path stays as it is, and an empty path stays
// empty.
TEST(PathRoutinesTest, NormalizeBackslashesWindowsStyle) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\\\Docs\\\\\\report.doc", "C:\\Docs\\\\report.doc"}, // 2 -> 1, 3 -> 2
        {"C:\\a\\\\\\\\b", "C:\\a\\\\b"},                         // 4 -> 2
        {"\\\\\\server\\\\share", "\\\\server\\share"},           // leading run -> exactly 2
        {"\\single\\x", "\\\\single\\x"},                         // one leading gains one
        {"\\\\server\\share\\f.txt", "\\\\server\\share\\f.txt"},
        {"D:\\", "D:\\"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeBackslashes(c.path, PathStyle::Windows), c.expected) << c.path;
}

// In Posix style, every run of slashes becomes one, the leading run included, and backslashes are
// left alone.
TEST(PathRoutinesTest, NormalizeSlashesPosixStyle) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/home//me///f.txt", "/home/me/f.txt"},
        {"//server/share", "/server/share"}, // no network-path rule
        {"/a/b\\\\c", "/a/b\\\\c"},          // a backslash is an ordinary character here
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeBackslashes(c.path, PathStyle::Posix), c.expected) << c.path;
}

TEST(PathRoutinesTest, IsFolderAndIsExistingFile) {
    QTemporaryDir dir;
    writeFile(dir.filePath("file.txt"), "x");
    writeFile(dir.filePath(".hidden"), "x");
    // The link points at a real file, so IsExistingFile is expected to follow it and say yes.
    QFile::link(dir.filePath("file.txt"), dir.filePath("link.txt"));
    QFile::link(dir.filePath("gone"), dir.filePath("dangling"));
    ::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(dir.filePath("sock"));
    // sun_path has a fixed size, and the copy below writes no terminator. The path must be
    // strictly shorter than the buffer so that a zero from the value-initialised address ends it.
    ASSERT_LT(static_cast<size_t>(socketPath.size()), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    struct Case {
        QString path;
        bool folder;
        bool file;
    };
    // Only the folder itself counts as a folder. Only regular files, reached directly or through a
    // working link, count as existing files. Special nodes, missing names, an empty path and an
    // unexpanded "*" count as neither.
    const QList<Case> cases = {
        {dir.path(), true, false},
        {dir.filePath("file.txt"), false, true},
        {dir.filePath(".hidden"), false, true},
        {dir.filePath("link.txt"), false, true},
        {dir.filePath("missing"), false, false},
        {dir.filePath("dangling"), false, false},
        {dir.filePath("fifo"), false, false},
        {dir.filePath("sock"), false, false},
        {"/dev/null", false, false},
        {"", false, false},
        {dir.filePath("*.txt"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFolder(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(IsExistingFile(c.path), c.file) << c.path.toStdString();
    }
    ::close(sock);
}
