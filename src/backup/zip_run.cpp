#include "zip_run.h"

#include "archive_check.h"
#include "archiver.h"
#include "core/failure.h"
#include "core/path_routines.h"
#include "file_copy.h"
#include "file_states.h"
#include "run_context.h"
#include "run_lines.h"
#include "run_memory.h"
#include "run_pruning.h"
#include "temporary_files.h"
#include "work_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <functional>
#include <future>
#include <optional>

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

using Result = ArchiverOutcome::Result;

class ZipRun {
public:
    explicit ZipRun(RunContext& run)
        : m_run(run)
        , m_options(run.options)
        , m_memory(run.options.memory ? &run.options.memory->zip : nullptr)
        , m_lock(WorkFolderLockPath(run.options.temporaryFolder)) {}

    RunSummary execute() {
        if (m_options.temporaryFolder.isEmpty() || !IsFolder(m_options.temporaryFolder))
            return RunSummary{QCoreApplication::translate(
                                  "BackupRun", "Zip backup not made: no usable temporary folder."),
                              m_run.count(), 0, RunVerdict::HadProblems};
        m_stampTime = m_options.clock();
        m_archiveName =
            ArchiveFileName(m_options.stamp, m_options.stampForm, m_stampTime, m_options.locale);
        const QString problem = pack();
        if (!problem.isEmpty() && !m_run.stopped) {
            ++m_run.problems;
            m_run.log(174, RunLine::NotCreated(m_archiveName, m_run.now(), problem));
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
        m_pruning.folderMet(folder);
        const QString archivePath = folder + m_archiveName;
        if (upToDate(archivePath)) {
            if (m_pruning.prunesUnchanged())
                pruneArchives(FileNameOf(m_memory->archivePath), false);
            return {};
        }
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
        m_listFile = ArchiveListFile(m_options.temporaryFolder);
        m_run.guard.step(164, [&] {
            try {
                writeList(gathered);
            } catch (const Failure& failure) {
                problem = failure.description();
                throw;
            }
        });
        if (!problem.isEmpty())
            return problem;
        return archive(archiver, archivePath);
    }

    // True when every source is as it went into the last archive this process made, and had
    // settled before it was put in place, and that archive is as the run left it: then nothing
    // is packed and every entry is backed up.
    bool upToDate(const QString& archivePath) {
        if (!m_memory || !m_memory->complete || m_memory->entries != m_options.entries)
            return false;
        // A stamped run would only repeat the last archive under a new name.
        const bool sameArchive = m_options.stamp
                                     ? QFileInfo(m_memory->archivePath).absolutePath() ==
                                           QFileInfo(archivePath).absolutePath()
                                     : m_memory->archivePath == archivePath;
        const FileState& made = m_memory->archiveState;
        if (!sameArchive || !made.regular || OwnStateOf(m_memory->archivePath) != made)
            return false;
        for (int i = 0; i < m_run.count(); ++i) {
            const QString& entry = m_options.entries.at(i);
            const FileState now = StateOf(entry);
            if (now != m_memory->sources.at(i) || !m_settle.settledBefore(entry, now, made.changed))
                return false;
        }
        for (int i = 1; i <= m_run.count(); ++i) {
            EntryResult result;
            result.index = i;
            result.source = m_options.entries.at(i - 1);
            result.ok = result.upToDate = true;
            m_run.observer.progress(i, m_run.count(), result.source, m_run.bytesDone);
            m_results.append(result);
        }
        return true;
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

    // Hands each source to the archiver under its member name: as it is, or linked (or copied)
    // into the work folder under that name. A source that cannot be gathered is logged and keeps
    // its member of the earlier archive.
    QStringList gather(const QString& workFolder) {
        QStringList gathered;
        UniqueNameTable names;
        const QString memberFolder = workFolder + u'/';
        const int count = m_run.count();
        names.reserve(count);
        gathered.reserve(count);
        m_names.reserve(count);
        m_packed.reserve(count);
        m_results.reserve(count);
        m_states.reserve(count);
        StatesAhead own(sources(), OwnStateOf);
        for (int i = 1; i <= count && !m_run.stopRequested(); ++i) {
            EntryResult result;
            result.index = i;
            result.source = m_options.entries.at(i - 1);
            m_run.observer.progress(i, count, result.source, m_run.bytesDone);
            const QString name = names.add(FileNameOf(result.source));
            m_names.append(name);
            result.destination = memberFolder + name;
            FileState state;
            QString packed;
            m_run.guard.step(156, [&] {
                try {
                    // Empty when the source changed while it was copied: then it is packed
                    // again from a steady copy.
                    state = gatherOne(result, name, own.at(i - 1), packed);
                    result.ok = true;
                } catch (const Failure& failure) {
                    // A stale file of this name from an earlier run must not be packed.
                    RemoveFileQuietly(result.destination);
                    result.reason = SourceProblem(result.source);
                    if (result.reason.isEmpty())
                        result.reason = failure.description();
                }
            });
            if (result.ok)
                gathered.append(packed);
            else
                notBackedUp(result);
            m_packed.append(packed);
            m_results.append(result);
            m_states.append(state);
        }
        return gathered;
    }

    // The state of a source as the archiver will read it from packed: the source itself where
    // that is a regular file that can be handed over as it is (own, its state looked up ahead,
    // tells; none when that look-up failed), else its link (or copy) in the work folder, the
    // entry's destination.
    static FileState gatherOne(const EntryResult& result, const QString& name,
                               const std::optional<FileState>& own, QString& packed) {
        if (own && own->regular && PackableInPlace(result.source, name)) {
            packed = result.source;
            return *own;
        }
        packed = result.destination;
        return LinkOrCopy(result.source, result.destination);
    }

    void notBackedUp(const EntryResult& result) {
        ++m_run.problems;
        m_run.log(156, RunLine::NotBackedUp(FileNameOf(result.source), m_run.now(), result.reason));
    }

    void writeList(const QStringList& lines) {
        QString text;
        for (const QString& line : lines) {
            text += QDir::toNativeSeparators(line);
            text += u"\r\n";
        }
#ifdef Q_OS_WIN
        WriteWholeFile(m_listFile, text.toLocal8Bit());
#else
        WriteWholeFile(m_listFile, text.toUtf8());
#endif
    }

    std::span<const QString> sources() const {
        return {m_options.entries.constData(), static_cast<std::size_t>(m_options.entries.size())};
    }

    std::function<bool()> stopRequested() {
        return [this] { return m_run.stopRequested(); };
    }

    // The archive the new one starts from: the one it replaces, else for a stamped name the
    // last one this process made there.
    QString baseArchive(const QString& archivePath) const {
        if (IsExistingFile(archivePath))
            return archivePath;
        if (m_options.stamp && m_memory && !m_memory->archivePath.isEmpty() &&
            QFileInfo(m_memory->archivePath).absolutePath() ==
                QFileInfo(archivePath).absolutePath() &&
            IsExistingFile(m_memory->archivePath))
            return m_memory->archivePath;
        return {};
    }

    // Builds the archive under a temporary name from the base archive and the gathered files,
    // and puts it in place only when it holds what it must.
    QString archive(const QString& archiver, QString archivePath) {
        const QString folder = QFileInfo(archivePath).path();
        RemoveLeftoverTemporaries(folder);
        m_temporary = NewTemporaryPath(folder, QStringLiteral(".zip"));
        // Other users may not read the files packed; a mode the person made tighter stays.
        // (The "user" bits tell what this process may do, not the mode.)
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const bool replaces = !m_newNameEachRun && QFileInfo::exists(archivePath);
        const QFileDevice::Permissions mode =
            ownerOnly & (replaces ? QFile::permissions(archivePath) : ownerOnly);
        QString problem;
        try {
            problem = build(archiver, archivePath);
            if (problem.isEmpty()) {
                if (!QFile::setPermissions(m_temporary, mode))
                    throw Failure(QStringLiteral("the new archive could not be made private"));
                if (m_damaged)
                    setAside();
                putInPlace(archivePath);
            }
        } catch (const Failure& failure) {
            problem = failure.description();
        }
        discardTemporary();
        if (m_damaged)
            clearKeptMembers();
        if (!problem.isEmpty())
            return problem;
        const int step = m_options.stamp ? 170 : 174;
        if (m_warning.isEmpty()) {
            m_run.log(step, RunLine::Saved(m_archiveName, m_run.now()));
        } else {
            ++m_run.problems;
            m_run.log(step, RunLine::CreatedWithWarnings(m_archiveName, m_run.now(), m_warning));
        }
        remember(archivePath);
        // An archive without some entry's file leaves the older ones holding it.
        if (m_warning.isEmpty() && m_results.size() == m_run.count() &&
            std::all_of(m_results.cbegin(), m_results.cend(),
                        [](const EntryResult& result) { return result.ok; }))
            pruneArchives(m_archiveName, true);
        return {};
    }

    void pruneArchives(const QString& newest, bool madeNow) {
        QStringList lines;
        const QString now = m_run.now();
        m_pruning.pruneArchives(EnsureTrailingSeparator(m_options.destinationFolder), newest,
                                madeNow, now, lines);
        m_pruning.removeChosen(now, lines);
        m_run.log(176, lines);
    }

    // A run that makes a new name each time replaces no archive: where its stamped name is taken
    // (by a run in the same second, or one before the clock went back), the archive takes the
    // next free numbered name.
    void putInPlace(QString& archivePath) {
        if (!m_newNameEachRun) {
            RenameOver(m_temporary, archivePath);
            return;
        }
        const QString folder = EnsureTrailingSeparator(m_options.destinationFolder);
        QString name = m_archiveName;
        for (int number = 2; !RenameUnlessTaken(m_temporary, folder + name); ++number) {
            if (number > kMostNumbers)
                throw Failure(QStringLiteral("every numbered archive name is taken"));
            name = ArchiveFileName(m_options.stamp, m_options.stampForm, m_stampTime,
                                   m_options.locale, number);
        }
        m_archiveName = name;
        archivePath = folder + name;
    }

    void discardTemporary() {
        RemoveFileQuietly(m_temporary);
        RemoveFileQuietly(m_temporary + QStringLiteral(".tmp")); // the archiver's own, on update
    }

    // Everything up to the checked temporary archive on disk; returns why it is not to be used.
    QString build(const QString& archiver, const QString& archivePath) {
        if (QString problem = chooseBase(archiver, archivePath); !problem.isEmpty())
            return problem;
        QString problem = buildOnce(archiver);
        if (problem.isEmpty() || m_run.stopped || m_base.isEmpty() || !baseIsDamaged(archiver))
            return problem;
        // The base read as sound, yet is not: once more without it.
        discardTemporary();
        m_warning.clear();
        m_previous.clear();
        const QString base = std::exchange(m_base, QString());
        problem = startAfresh(archiver, base,
                              QStringLiteral("the archiver could not update it: ") + problem);
        return problem.isEmpty() ? buildOnce(archiver) : problem;
    }

    // Whether the base, on which no good archive could be built, is at fault: the archiver finds
    // errors in it, or other members than the directory reader did.
    bool baseIsDamaged(const QString& archiver) {
        if (ArchiverFindsDamaged(archiver, m_base, stopRequested()))
            return true;
        const std::optional<QList<ArchiveMember>> members =
            ListDamagedArchive(archiver, m_base, stopRequested());
        if (!members)
            return false;
        QSet<QString> listed;
        for (const ArchiveMember& member : *members)
            listed.insert(member.name);
        return listed != m_previous;
    }

    // Takes the base with its members, or leaves out one the archiver cannot read, to start
    // afresh.
    QString chooseBase(const QString& archiver, const QString& archivePath) {
        const QString base = baseArchive(archivePath);
        if (base.isEmpty())
            return {};
        // One that cannot be opened is not damaged.
        if (QFile file(base); !file.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 could not be read: %2")
                .arg(FileNameOf(base), file.errorString());
        const ArchiveListing listing = ListArchive(archiver, base, stopRequested());
        if (listing.outcome.result == Result::Success) {
            m_base = base;
            m_previous = QSet<QString>(listing.names.cbegin(), listing.names.cend());
            return {};
        }
        if (!listing.unreadable)
            return listing.outcome.reason;
        return startAfresh(archiver, base, listing.outcome.reason);
    }

    // From here on the new archive is built without a base: from the packed files, and the
    // members of damaged that the archiver can still read whole for entries not packed this
    // time. damaged is set aside once the new archive is made.
    QString startAfresh(const QString& archiver, const QString& damaged, const QString& why) {
        m_damaged = Damaged{damaged, why, {}};
        const std::optional<QList<ArchiveMember>> members =
            ListDamagedArchive(archiver, damaged, stopRequested());
        if (m_run.stopRequested())
            return QStringLiteral("the backup was stopped");
        for (const ArchiveMember& member : members.value_or(QList<ArchiveMember>()))
            m_damaged->members.insert(member.name, member);
        QStringList packed;
        QStringList wanted;
        for (qsizetype i = 0; i < m_results.size(); ++i) {
            if (m_results.at(i).ok)
                packed.append(m_packed.at(i));
            else
                wanted.append(m_names.at(i));
        }
        QStringList recovered;
        if (QString problem = recover(archiver, wanted, recovered); !problem.isEmpty())
            return problem;
        writeList(packed + recovered);
        return {};
    }

    // Writes the named members of the damaged archive that come out of it whole into the kept
    // members' folder, their paths into recovered; the new archive carries them over.
    QString recover(const QString& archiver, const QStringList& names, QStringList& recovered) {
        QStringList held;
        for (const QString& name : names) {
            if (m_damaged->members.contains(name))
                held.append(name);
        }
        if (held.isEmpty())
            return {};
        clearKeptMembers();
        const QDir kept(KeptMembersFolder(m_options.temporaryFolder));
        if (!kept.mkpath(QStringLiteral(".")))
            return QStringLiteral("the folder %1 could not be created").arg(kept.path());
        writeList(held);
        // The archiver speaks of the damage whatever it extracts; each file is checked instead.
        const ArchiverOutcome outcome =
            ExtractFromArchive(archiver, m_damaged->path, m_listFile, kept.path(), stopRequested());
        if (outcome.result == Result::Stopped)
            return outcome.reason;
        for (const QString& name : held) {
            const QString file = kept.filePath(name);
            if (IsWholeMember(file, m_damaged->members.value(name))) {
                recovered.append(file);
                m_previous.insert(name);
            } else {
                RemoveFileQuietly(file);
            }
        }
        return {};
    }

    void clearKeptMembers() {
        QDir kept(KeptMembersFolder(m_options.temporaryFolder));
        for (const QString& name : kept.entryList(QDir::Files | QDir::Hidden))
            RemoveFileQuietly(kept.filePath(name));
        kept.rmdir(kept.path());
    }

    // Renames the damaged archive out of the way, under a name of its own beside it, and says so.
    void setAside() {
        const QString& damaged = m_damaged->path;
        const QString stem = damaged + QStringLiteral(".damaged-") +
                             m_options.clock().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString aside = stem;
        for (int number = 2; !RenameUnlessTaken(damaged, aside); ++number) {
            if (number > kMostNumbers)
                throw Failure(QStringLiteral("%1 could not be used, and every name to keep it "
                                             "under is taken")
                                  .arg(FileNameOf(damaged)));
            aside = stem + QStringLiteral(" (%1)").arg(number);
        }
        ++m_run.problems;
        m_run.log(m_options.stamp ? 170 : 174,
                  FileNameOf(damaged) + QStringLiteral(" could not be used at ") + m_run.now() +
                      QStringLiteral(": ") + m_damaged->why + QStringLiteral("; it is kept as ") +
                      FileNameOf(aside));
        m_run.notice(
            QCoreApplication::translate("BackupRun", "%1 could not be used and is kept as %2")
                .arg(FileNameOf(damaged), FileNameOf(aside)));
    }

    // The new archive from the list file (and the base), checked; returns why it is not to be
    // used.
    QString buildOnce(const QString& archiver) {
        // The archive goes to the disk as it grows, so that its flush has little left to do.
        const auto whilePacking = [this] {
            StartWritingToDisk(m_temporary);
            return m_run.stopRequested();
        };
        const ArchiverOutcome added =
            AddToArchive(archiver, m_temporary, m_listFile, whilePacking, m_base);
        if (added.result == Result::Failure || added.result == Result::Stopped)
            return added.reason;
        if (added.result == Result::Warning)
            m_warning = added.reason;
        // The disk takes the archive while the sources are looked at again and its members are
        // read (deferred when no thread can be had).
        const FileState packed = StateOf(m_temporary);
        std::future<bool> flushed =
            std::async(std::launch::async | std::launch::deferred, [path = m_temporary] {
                try {
                    FlushToDisk({path});
                    return true;
                } catch (const Failure&) {
                    return false; // the archiver may have been replacing it: flushed again below
                }
            });
        QList<int> unsteady;
        if (QString problem = packChangedAgain(archiver, unsteady); !problem.isEmpty())
            return problem;
        if (QString problem = keepEarlierMembers(archiver, unsteady); !problem.isEmpty())
            return problem;
        if (QString problem = check(archiver); !problem.isEmpty())
            return problem;
        // Packed again or members dropped: the archiver wrote a new file (removing the old one
        // first, so the flush above may have found none), flushed now.
        if (!flushed.get() || StateOf(m_temporary) != packed)
            FlushToDisk({m_temporary});
        return {};
    }

    // A source that changed while it was packed (its member may mix versions) is copied to a
    // steady file and packed again; one that changes during that copy too is a problem.
    QString packChangedAgain(const QString& archiver, QList<int>& unsteady) {
        QStringList again;
        const std::vector<std::optional<FileState>> now =
            StatesOf(sources().first(m_results.size()), StateOf);
        for (qsizetype i = 0; i < m_results.size(); ++i) {
            EntryResult& result = m_results[i];
            if (!result.ok)
                continue;
            // A look-up that failed is made again, to fail with its reason.
            if ((now.at(i) ? *now.at(i) : StateOf(result.source)) == m_states.at(i))
                continue;
            // The link would show the source as it is, so a copy takes its place.
            RemoveFileQuietly(result.destination);
            const FileState before = StateOf(result.source);
            const auto progress = [&](qint64 copied) {
                m_run.observer.progress(result.index, m_run.count(), result.source,
                                        m_run.bytesDone + copied);
                return !m_run.stopRequested();
            };
            try {
                const CopyResult copy = CopyToNewFile(result.source, result.destination, progress);
                if (!copy.completed)
                    return QStringLiteral("the backup was stopped");
                if (!copy.sourceChanged) {
                    m_states[i] = before;
                    m_packed[i] = result.destination;
                    again.append(result.destination);
                    continue;
                }
                RemoveFileQuietly(result.destination);
                result.reason = QStringLiteral("the source file kept changing while it was packed");
            } catch (const Failure& failure) {
                result.reason = SourceProblem(result.source);
                if (result.reason.isEmpty())
                    result.reason = failure.description();
            }
            result.ok = false;
            notBackedUp(result);
            unsteady.append(static_cast<int>(i));
        }
        if (again.isEmpty())
            return {};
        writeList(again);
        const ArchiverOutcome added =
            AddToArchive(archiver, m_temporary, m_listFile, stopRequested());
        return added.result == Result::Success ? QString() : added.reason;
    }

    // Members no longer listed leave; an entry whose member may mix versions gets its member
    // of the earlier archive back, or none.
    QString keepEarlierMembers(const QString& archiver, const QList<int>& unsteady) {
        QStringList leaving;
        if (!m_previous.isEmpty()) {
            const QSet<QString> listed(m_names.cbegin(), m_names.cend());
            for (const QString& name : std::as_const(m_previous))
                if (!listed.contains(name))
                    leaving.append(name);
        }
        QStringList restored;
        for (const int i : unsteady) {
            const QString& name = m_names.at(i);
            if (m_previous.contains(name) || (m_damaged && m_damaged->members.contains(name)))
                restored.append(name);
            else
                leaving.append(name);
        }
        if (!restored.isEmpty()) {
            if (QString problem = restore(archiver, restored); !problem.isEmpty())
                return problem;
            for (const QString& name : std::as_const(restored))
                if (!m_previous.contains(name)) // not whole in the damaged archive
                    leaving.append(name);
        }
        if (leaving.isEmpty())
            return {};
        writeList(leaving);
        const ArchiverOutcome deleted =
            DeleteFromArchive(archiver, m_temporary, m_listFile, stopRequested());
        return deleted.result == Result::Success ? QString() : deleted.reason;
    }

    // Packs the named members of the earlier archive again, as they are there: all of the
    // base's, or those of a damaged archive that come out whole.
    QString restore(const QString& archiver, const QStringList& names) {
        if (m_damaged) {
            QStringList recovered;
            if (QString problem = recover(archiver, names, recovered); !problem.isEmpty())
                return problem;
            if (recovered.isEmpty())
                return {};
            writeList(recovered);
            const ArchiverOutcome added =
                AddToArchive(archiver, m_temporary, m_listFile, stopRequested());
            return added.result == Result::Success ? QString() : added.reason;
        }
        clearKeptMembers();
        const QString kept = KeptMembersFolder(m_options.temporaryFolder);
        if (!QDir().mkpath(kept))
            return QStringLiteral("the folder %1 could not be created").arg(kept);
        writeList(names);
        ArchiverOutcome outcome =
            ExtractFromArchive(archiver, m_base, m_listFile, kept, stopRequested());
        if (outcome.result == Result::Success) {
            QStringList paths;
            for (const QString& name : names)
                paths.append(QDir(kept).filePath(name));
            writeList(paths);
            outcome = AddToArchive(archiver, m_temporary, m_listFile, stopRequested());
        }
        clearKeptMembers();
        return outcome.result == Result::Success ? QString() : outcome.reason;
    }

    // The new archive must be a readable zip holding exactly the members it was given. Files
    // the archiver warned about may be missing; their entries are not backed up.
    QString check(const QString& archiver) {
        const ArchiveListing listing = ListArchive(archiver, m_temporary, stopRequested());
        if (listing.outcome.result != Result::Success)
            return QStringLiteral("the new archive was not usable: ") + listing.outcome.reason;
        ArchiveExpectation expected{m_names, {}, m_previous, !m_warning.isEmpty()};
        expected.gathered.reserve(m_results.size());
        for (const EntryResult& result : std::as_const(m_results))
            expected.gathered.append(result.ok);
        const ArchiveCheck check = CheckArchive(listing.names, expected);
        for (const qsizetype entry : check.missing) {
            m_results[entry].ok = false;
            m_results[entry].reason = m_warning;
        }
        if (!check.holdsWhatItShould)
            return QStringLiteral("the new archive does not hold the files it should");
        return {};
    }

    void remember(const QString& archivePath) {
        if (!m_memory)
            return;
        m_memory->archivePath = archivePath;
        m_memory->archiveState = OwnStateOf(archivePath);
        m_memory->complete = m_warning.isEmpty() &&
                             std::all_of(m_results.cbegin(), m_results.cend(),
                                         [](const EntryResult& result) { return result.ok; }) &&
                             m_results.size() == m_run.count();
        m_memory->entries = m_memory->complete ? m_options.entries : QStringList();
        m_memory->sources = m_memory->complete ? m_states : QList<FileState>();
    }

    RunContext& m_run;
    const BackupOptions& m_options;
    RunPruning m_pruning{m_run};
    ZipMemory* m_memory;
    QLockFile m_lock;
    SettleRule m_settle;
    // "Create new file on backup": every run makes an archive of its own.
    const bool m_newNameEachRun = m_options.stamp && m_options.stampForm == StampForm::DateAndTime;
    QDateTime m_stampTime;
    QString m_archiveName;
    QString m_listFile;
    QString m_temporary; // the new archive until it is put in place
    QString m_warning;   // the archiver's, when it packed with warnings
    QList<EntryResult> m_results;
    QStringList m_names;       // each entry's member name
    QStringList m_packed;      // each gathered entry's file as the archiver reads it
    QList<FileState> m_states; // each gathered source as it was gathered
    QString m_base;            // the archive the new one is built from; empty: none
    QSet<QString> m_previous;  // the earlier members the new one may carry over
    // An earlier archive the archiver cannot read or update: the new one is built without it.
    struct Damaged {
        QString path;
        QString why;
        QHash<QString, ArchiveMember> members; // what the archiver still makes out in it
    };
    std::optional<Damaged> m_damaged;
};
} // namespace

RunSummary RunZip(RunContext& run) {
    return ZipRun(run).execute();
}
