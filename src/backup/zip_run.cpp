#include "archiver.h"
#include "core/failure.h"
#include "core/path_routines.h"
#include "file_copy.h"
#include "run_context.h"
#include "temporary_files.h"
#include "work_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSysInfo>

namespace {
constexpr int kLockRetryMsecs = 250;
// A lock file without an owner is being written right now, or was left half-written.
constexpr qint64 kOwnerlessLockMsecs = 1000;

// A lock that no running run holds: one this process failed to remove (a process makes one
// run at a time), or one whose owner was never written. Left alone, it would keep every later
// zip run out.
bool isAbandoned(const QLockFile& lock, const QString& path) {
    qint64 owner = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&owner, &host, &application))
        return owner == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName();
    const QFileInfo file(path);
    return file.exists() &&
           file.lastModified().msecsTo(QDateTime::currentDateTime()) > kOwnerlessLockMsecs;
}

class ZipRun {
public:
    explicit ZipRun(RunContext& run)
        : m_run(run)
        , m_options(run.options)
        , m_lock(WorkFolderLockPath(run.options.temporaryFolder)) {}

    RunSummary execute() {
        if (m_options.temporaryFolder.isEmpty() || !IsFolder(m_options.temporaryFolder))
            return RunSummary{QStringLiteral("Zip backup not made: no usable temporary folder."),
                              m_run.count(), 0, false};
        m_archiveName = ArchiveFileName(m_options.stamp, m_options.stampForm, m_options.clock(),
                                        m_options.locale);
        const QString problem = pack();
        if (!problem.isEmpty() && !m_run.stopped) {
            ++m_run.problems;
            m_run.log(174, m_archiveName + QStringLiteral(" was not created at ") + m_run.now() +
                               QStringLiteral(": ") + problem);
        }
        if (m_lock.isLocked())
            m_lock.unlock();
        for (EntryResult& result : m_results) {
            if (result.ok && !problem.isEmpty()) {
                result.ok = false;
                result.reason = problem;
            }
            m_run.observer.entryFinished(result);
        }
        return m_run.summary();
    }

private:
    // Gathers, lists and packs; returns why no archive was made, or empty.
    QString pack() {
        if (m_archiveName.isEmpty())
            return QStringLiteral("no date stamp form chosen");
        const QString folder = EnsureTrailingSeparator(m_options.destinationFolder);
        if (!IsFolder(folder))
            return QStringLiteral("destination folder not found");
        const QString archiver = FindArchiver(m_options.programFolder);
        if (archiver.isEmpty())
            return QStringLiteral("the archiver 7za was not found");
        if (QString problem = lockWorkFolder(); !problem.isEmpty())
            return problem;
        const QString workFolder = ZipWorkFolder(m_options.temporaryFolder);
        QString problem;
        m_run.guard.step(106, [&] {
            if (!QDir().mkpath(workFolder)) {
                problem = QStringLiteral("the work folder %1 could not be created").arg(workFolder);
                throw Failure(problem);
            }
        });
        if (!problem.isEmpty())
            return problem;
        const QStringList gathered = gather(workFolder);
        if (m_run.stopped)
            return QStringLiteral("the backup was stopped");
        if (gathered.isEmpty())
            return QStringLiteral("none of the files could be gathered");
        const QString listFile = ArchiveListFile(m_options.temporaryFolder);
        m_run.guard.step(164, [&] {
            try {
                WriteWholeFile(listFile, listText(gathered));
            } catch (const Failure& failure) {
                problem = failure.description();
                throw;
            }
        });
        if (!problem.isEmpty())
            return problem;
        return archive(archiver, folder + m_archiveName, listFile);
    }

    // Waits while another running copy uses the work folder, up to the options' limit.
    QString lockWorkFolder() {
        m_lock.setStaleLockTime(0); // an archiver may run for hours; only a dead owner frees it
        const QString lockPath = WorkFolderLockPath(m_options.temporaryFolder);
        const QDeadlineTimer deadline(m_options.workFolderWaitMsecs);
        // The first try does not wait, so an abandoned lock is cleared at once.
        for (qint64 wait = 0;; wait = kLockRetryMsecs) {
            if (m_lock.tryLock(static_cast<int>(qMin(deadline.remainingTime(), wait))))
                return {};
            if (m_lock.error() != QLockFile::LockFailedError)
                return QStringLiteral("the work folder's lock %1 could not be made").arg(lockPath);
            if (isAbandoned(m_lock, lockPath) && m_lock.removeStaleLockFile())
                continue;
            if (m_run.stopRequested())
                return QStringLiteral("the backup was stopped");
            if (deadline.hasExpired())
                return QStringLiteral("another running copy of Tallowick is using the work folder");
        }
    }

    QStringList gather(const QString& workFolder) {
        QStringList gathered;
        UniqueNameTable names;
        const int count = m_run.count();
        for (int i = 1; i <= count && !m_run.stopRequested(); ++i) {
            EntryResult result{i, m_options.entries.at(i - 1), {}, false, {}};
            m_run.observer.progress(i, count, result.source, m_run.bytesDone);
            const QString name = names.add(FileNameOf(result.source));
            result.destination = QDir(workFolder).filePath(name);
            m_run.guard.step(156, [&] {
                try {
                    LinkOrCopy(result.source, result.destination);
                    result.ok = true;
                } catch (const Failure& failure) {
                    // A stale file of this name from an earlier run must not be packed.
                    RemoveFileQuietly(result.destination);
                    result.reason = SourceProblem(result.source);
                    if (result.reason.isEmpty())
                        result.reason = failure.description();
                    throw Failure(result.reason);
                }
            });
            if (result.ok) {
                gathered.append(result.destination);
            } else {
                ++m_run.problems;
                m_run.log(156, FileNameOf(result.source) +
                                   QStringLiteral(" was not backed up at ") + m_run.now() +
                                   QStringLiteral(": ") + result.reason);
            }
            m_results.append(result);
        }
        return gathered;
    }

    static QByteArray listText(const QStringList& paths) {
        QString text;
        for (const QString& path : paths)
            text += QDir::toNativeSeparators(path) + QStringLiteral("\r\n");
#ifdef Q_OS_WIN
        return text.toLocal8Bit();
#else
        return text.toUtf8();
#endif
    }

    // Builds the archive under a temporary name and puts it in place only when it is good.
    QString archive(const QString& archiver, const QString& archivePath, const QString& listFile) {
        const QString folder = QFileInfo(archivePath).path();
        RemoveLeftoverTemporaries(folder);
        const QString temporary = NewTemporaryPath(folder, QStringLiteral(".zip"));
        const auto removeTemporary = [&] {
            RemoveFileQuietly(temporary);
            RemoveFileQuietly(temporary + QStringLiteral(".tmp")); // the archiver's own, on update
        };
        try {
            // A stamped archive of the same name is added to, as the archiver's add command
            // does; it is updated through a copy, so a failure leaves it as it was.
            if (m_options.stamp && IsExistingFile(archivePath))
                CopyToNewFile(archivePath, temporary);
            const int step = m_options.stamp ? 170 : 174;
            const ArchiverOutcome outcome = RunArchiver(archiver, temporary, listFile,
                                                        [this] { return m_run.stopRequested(); });
            using Result = ArchiverOutcome::Result;
            if (outcome.result == Result::Failure || outcome.result == Result::Stopped) {
                removeTemporary();
                return outcome.reason;
            }
            FlushToDisk({temporary});
            RenameOver(temporary, archivePath);
            if (outcome.result == Result::Warning) {
                ++m_run.problems;
                m_run.log(step, m_archiveName + QStringLiteral(" was created with warnings at ") +
                                    m_run.now() + QStringLiteral(": ") + outcome.reason);
            }
            return {};
        } catch (const Failure& failure) {
            removeTemporary();
            return failure.description();
        }
    }

    RunContext& m_run;
    const BackupOptions& m_options;
    QLockFile m_lock;
    QString m_archiveName;
    QList<EntryResult> m_results;
};
} // namespace

RunSummary RunZip(RunContext& run) {
    return ZipRun(run).execute();
}
