#include "app/single_instance.h"
#include "support/planted_listener.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Sets an environment variable, or takes it away, for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedVariable() {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

void SetMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

void GiveAway(const QString& path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
}

// The folders of one launch: a shared temporary folder as /tmp is, and a runtime folder.
struct Folders {
    QString shared;  // TMPDIR: sticky and open to everyone
    QString runtime; // this user's and 0700
    QString privateTemp() const { return shared + QStringLiteral("/tallowick-%1").arg(::getuid()); }
};
} // namespace

// The running copy's socket and lock are trusted only in a folder of this user's alone. Names in
// a shared folder are never used; anything else at the names makes the launch run on its own,
// never hand its wish to a stranger and never give up.
TEST(SingleInstanceTest, OnlyThisUsersOwnSocketAndLockAreTrusted) {
    struct Case {
        const char* what;
        // Where XDG_RUNTIME_DIR points; nothing: it is not set.
        std::function<std::optional<QString>(const Folders&)> runtime;
        // Plants what another user or an earlier mishap left, before the first launch.
        std::function<void(const Folders&)> plant;
        SingleInstance::Outcome outcome;
        // Where the running copy listens, when it does.
        std::function<QString(const Folders&)> socketFolder;
    };
    const auto ownRuntime = [](const Folders& f) { return std::optional(f.runtime); };
    const auto sharedRuntime = [](const Folders& f) { return std::optional(f.shared); };
    const auto noRuntime = [](const Folders&) { return std::optional<QString>(); };
    const auto inRuntime = [](const Folders& f) { return f.runtime; };
    const auto inPrivateTemp = [](const Folders& f) { return f.privateTemp(); };
    const auto nothing = [](const Folders&) {};
    const auto lockAt = [](const QString& folder) {
        // Names a live process, as a launch that hangs would.
        writeFile(folder + "/tallowick-launch.lock",
                  QByteArray::number(::getpid()) + "\ntallowick\n" + qgetenv("HOSTNAME") + "\n");
    };
    using Outcome = SingleInstance::Outcome;
    QList<Case> cases = {
        {"a runtime folder of this user's", ownRuntime, nothing, Outcome::RunningCopy, inRuntime},
        {"a shared runtime folder with a listener and a lock in it", sharedRuntime,
         [&](const Folders& f) { lockAt(f.shared); }, Outcome::RunningCopy, inPrivateTemp},
        {"no runtime folder, a listener and a lock in the shared temporary folder", noRuntime,
         [&](const Folders& f) { lockAt(f.shared); }, Outcome::RunningCopy, inPrivateTemp},
        {"a runtime folder open to the group", ownRuntime,
         [](const Folders& f) { SetMode(f.runtime, 0770); }, Outcome::RunningCopy, inPrivateTemp},
        {"a folder at the socket's path",
         ownRuntime,
         [](const Folders& f) { QDir().mkpath(f.runtime + "/tallowick.socket"); },
         Outcome::Alone,
         {}},
        {"a file at the socket's path",
         ownRuntime,
         [](const Folders& f) { writeFile(f.runtime + "/tallowick.socket", "x"); },
         Outcome::Alone,
         {}},
        {"a folder at the lock's path",
         ownRuntime,
         [](const Folders& f) { QDir().mkpath(f.runtime + "/tallowick-launch.lock"); },
         Outcome::Alone,
         {}},
        {"a private temporary folder open to others",
         noRuntime,
         [](const Folders& f) {
             QDir().mkpath(f.privateTemp());
             SetMode(f.privateTemp(), 0755);
         },
         Outcome::Alone,
         {}},
        {"a private temporary folder that is a link",
         noRuntime,
         [](const Folders& f) { QFile::link(f.runtime, f.privateTemp()); },
         Outcome::Alone,
         {}},
    };
    // Only root can give things away; here that is how another user's things come about.
    if (::geteuid() == 0) {
        cases += {
            {"another user's runtime folder", ownRuntime,
             [](const Folders& f) { GiveAway(f.runtime); }, Outcome::RunningCopy, inPrivateTemp},
            {"another user's socket",
             ownRuntime,
             [](const Folders& f) {
                 const PlantedListener theirs(f.runtime + "/tallowick.socket");
                 GiveAway(f.runtime + "/tallowick.socket");
             },
             Outcome::Alone,
             {}},
            {"another user's lock",
             ownRuntime,
             [&](const Folders& f) {
                 lockAt(f.runtime);
                 GiveAway(f.runtime + "/tallowick-launch.lock");
             },
             Outcome::Alone,
             {}},
            {"another user's private temporary folder",
             noRuntime,
             [](const Folders& f) {
                 QDir().mkpath(f.privateTemp());
                 SetMode(f.privateTemp(), 0700);
                 GiveAway(f.privateTemp());
             },
             Outcome::Alone,
             {}},
        };
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base(TestEnvironment::root() + "/instance-XXXXXX");
        const Folders folders{base.filePath("shared"), base.filePath("runtime")};
        QDir().mkpath(folders.shared);
        QDir().mkpath(folders.runtime);
        SetMode(folders.shared, 01777);
        SetMode(folders.runtime, 0700);
        // Listeners at the names the running copy would use in both shared folders: the planted
        // runtime folder's, and the temporary folder's.
        const PlantedListener plantedInShared(folders.shared + "/tallowick.socket");
        ASSERT_TRUE(plantedInShared.listening());
        c.plant(folders);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime(folders));
        const ScopedVariable temp("TMPDIR", folders.shared);
        const QFileInfo plantedSocketPath(folders.runtime + "/tallowick.socket");
        const bool plantedAtSocket = plantedSocketPath.exists() || plantedSocketPath.isSymLink();

        SingleInstance first;
        EXPECT_EQ(first.claim({"first"}), c.outcome);
        SingleInstance second;
        QSignalSpy wishes(&first, &SingleInstance::wishReceived);
        if (c.outcome == Outcome::RunningCopy) {
            EXPECT_TRUE(QFileInfo(c.socketFolder(folders) + "/tallowick.socket").exists());
            EXPECT_EQ(second.claim({"--the", "wish"}), Outcome::HandedOver);
            ASSERT_TRUE(wishes.wait());
            EXPECT_EQ(wishes.constFirst().constFirst().toStringList(),
                      (QStringList{"--the", "wish"}));
        } else {
            EXPECT_EQ(second.claim({"second"}), Outcome::Alone);
        }
        EXPECT_FALSE(plantedInShared.reached());
        if (plantedAtSocket) { // left as it was
            EXPECT_TRUE(QFileInfo(folders.runtime + "/tallowick.socket").exists());
        }
    }
}
