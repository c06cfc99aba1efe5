#include "core/failure.h"
#include "core/settings_store.h"
#include "support/failing_file_system.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

// Fails the 1st, 2nd, 3rd, ... file-system call of opening the store on a file it cannot parse
// and of one write after it, until they get through untouched, once as a single failure and
// once as a failure that lasts. After every one, the file as it was is still on the disk:
// under its own name, or whole under the name the message gives.

namespace {
using FailingFileSystem::Kind;

constexpr int kGiveUpAfter = 3000; // calls; opening the store never makes this many

const QByteArray kUnparsable = "garbage\n[Tallowick]\nFiles=\"/a.txt;/b.txt;\"\nPath=/p/\n";

QStringList asideCopies(const QDir& folder) {
    return folder.entryList({"Tallowick.conf.unreadable-*"}, QDir::Files);
}

// A settings file of its own for every run: QSettings keeps what it read, and what it could not
// write, for each file for as long as the process lives.
QString freshUnparsableFile(int run) {
    const QString config = TestEnvironment::root() + QStringLiteral("/sweep/%1").arg(run);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    const QString file = config + "/Quennel/Tallowick.conf";
    writeFile(file, kUnparsable);
    return file;
}
} // namespace

TEST(SettingsIoErrorSweepTest, AFailureAnywhereInKeepingAnUnparsableFileLosesNothing) {
    const auto restore = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           TestEnvironment::configFolder());
    });
    int run = 0;
    for (const Kind kind : {Kind::Once, Kind::FromThenOn}) {
        for (int nth = 1; nth < kGiveUpAfter; ++nth) {
            SCOPED_TRACE((kind == Kind::Once ? "once at call " : "from call ") +
                         std::to_string(nth));
            const QString file = freshUnparsableFile(++run);
            const QDir folder = QFileInfo(file).absoluteDir();
            FailingFileSystem::arm(nth, kind);
            std::unique_ptr<SettingsStore> store;
            try {
                store = std::make_unique<SettingsStore>();
                store->write("Check1", "1");
            } catch (const Failure&) {
                // A write that says it failed is fine; the file is what matters.
            }
            const FailingFileSystem::Outcome outcome = FailingFileSystem::disarm();

            SCOPED_TRACE("the failed call: " + outcome.firstFailed.toStdString());

            const QStringList aside = asideCopies(folder);
            for (const QString& name : aside)
                EXPECT_TRUE(readFile(folder.filePath(name)) == kUnparsable)
                    << "a copy that is not whole: " << name.toStdString();
            const bool untouched = readFile(file) == kUnparsable;
            EXPECT_TRUE(untouched || aside.size() == 1) << "the file was changed with no copy kept";
            const QString problem = store ? store->startUpProblem() : QString();
            for (const QString& name : aside)
                EXPECT_TRUE(problem.contains(folder.filePath(name)))
                    << "a copy the message does not name: " << name.toStdString();
            EXPECT_TRUE(untouched || !problem.contains("left as it is")) << problem.toStdString();
            if (outcome.failed == 0) {
                EXPECT_FALSE(problem.isEmpty());
                break;
            }
        }
    }
}
