/*
 * Restores a backup version in one of three ways: as a new file beside the original or at a chosen
 * target, over the original itself, or as a read-only copy below the temporary folder. Each public
 * function builds a short-lived Restore that finds the content and adds it to a CopyBatch. It then
 * flushes the batch and only after that installs the content under its final name. An archive
 * member is unpacked only once, into a scratch folder that is removed together with the Restore.
 * Failures are thrown as Failure; except in the read-only copy, attempt turns them into the
 * outcome's problem, and a failed history line only sets logProblem.
 */
#include "restore.h"

#include "archiver.h"
#include "core/failure.h"
#include "core/history_log.h"
#include "core/path_routines.h"
#include "file_copy.h"
#include "run_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {
// How far the number of a taken name goes before the restore gives up.
constexpr int kMostNumbers = 9999;

// Every path in a Failure message passes through here, so messages show native separators.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The version's name in history lines: the copy's file name, or the member and its archive.
QString backupName(const BackupVersion& version) {
    // Example: member notes.txt of set.zip gives "notes.txt in set.zip"; a plain copy gives only
    // its file name.
    const QString file = FileNameOf(version.path);
    if (version.kind != VersionKind::ArchiveMember)
        return file;
    return version.member % QStringLiteral(" in ") % file;
}

// The part of path before its file name.
QString folderOf(const QString& path) {
    // The trailing separator is kept, so callers append a file name directly: "C:/docs/report.txt"
    // gives "C:/docs/".
    return path.left(path.size() - FileNameOf(path).size());
}

// One restore: the version's content is found (an archive member extracted first), written
// beside its target and flushed, and only then given the target's name.
class Restore {
public:
    // Holds only references; the free functions create it as a temporary, so version and options
    // outlive it.
    Restore(const BackupVersion& version, const BackupOptions& options)
        : m_version(version)
        , m_options(options) {}

    // The new file goes into the target's folder when a target is given, else into the original's
    // folder; either way the copy is flushed before it gets a name.
    RestoreOutcome asCopy(const QString& original, const QString& target) {
        return attempt([&] {
            const QString folder = target.isEmpty() ? folderOf(original) : folderOf(target);
            requireFolder(folder);
            const int slot = addCopy(content(), folder);
            m_copies.flush();
            if (!target.isEmpty()) {
                // installNew refuses a path that exists, so a given target is never overwritten;
                // the flushed copy then gets no name and the outcome carries the problem.
                if (!m_copies.installNew(slot, target))
                    throw Failure(QStringLiteral("%1 exists already").arg(shown(target)));
                m_outcome.written = target;
            } else {
                // Without a target, numbers 1, 2, ... are tried in the original's folder, and
                // every name carries the version's own modification time.
                m_outcome.written = installUnderFreeName(slot, [&](int number) {
                    return folder +
                           RestoredCopyName(FileNameOf(original), m_version.modified, number);
                });
            }
            logRestored(FileNameOf(m_outcome.written));
        });
    }

    // The order protects the original: the version's content is copied and checked first, then the
    // current content is kept, then both copies are flushed, and only then is the original
    // replaced.
    RestoreOutcome overOriginal(const QString& original, const QList<BackupVersion>& versions) {
        return attempt([&] {
            const QString folder = folderOf(original);
            requireFolder(folder);
            // The original may be missing, which simply creates it, but anything present that is
            // not a regular file fails before any content is copied.
            const FileState current = OwnStateOf(original);
            if (current.exists && !current.regular)
                throw Failure(QStringLiteral("%1 is not a regular file").arg(shown(original)));
            const int slot = addCopy(content(), folder);
            // The kept copy goes to the backup folder when that is a folder, with a trailing
            // separator ensured, else beside the original.
            const QString keepFolder = IsFolder(m_options.destinationFolder)
                                           ? EnsureTrailingSeparator(m_options.destinationFolder)
                                           : folder;
            // No keep copy is made when the original is missing or a listed version matches its
            // size and modification time; a failed keep ends the restore before the original is
            // touched.
            if (current.exists && !heldByOneOf(current, versions)) {
                try {
                    m_outcome.kept = keep(original, keepFolder);
                } catch (const Failure& failure) {
                    throw Failure(QStringLiteral("the current content of %1 could not be kept: %2")
                                      .arg(shown(original), failure.description()));
                }
            } else {
                // Without a keep, the restore's copy is flushed here; keep flushes it together
                // with its own copy.
                m_copies.flush();
            }
            m_copies.install(slot, original);
            m_outcome.written = original;
            // The Saved line for the kept copy is written before the Restored line.
            if (!m_outcome.kept.isEmpty())
                log(RunLine::Saved(FileNameOf(m_outcome.kept), now()));
            logRestored(FileNameOf(original));
        });
    }

    // Copies original into folder as a new date-and-time version, the restore's own copy flushed
    // with it.
    QString keep(const QString& original, const QString& folder) {
        // The kept copy joins the same batch, so a single flush covers both it and the restore's
        // copy.
        const int slot = addCopy(original, folder);
        m_copies.flush();
        // The stamp is read once, so the numbered tries differ only in their number.
        const QDateTime stamp = m_options.clock();
        return installUnderFreeName(slot, [&](int number) {
            return folder + BackupFileName(FileNameOf(original), true, StampForm::DateAndTime,
                                           stamp, m_options.locale, number);
        });
    }

    // Not wrapped in attempt, so failures reach the caller as Failure. The empty check runs before
    // mkpath, which would otherwise be handed the relative path "opened".
    QString readOnlyCopy() {
        const QString opened = QDir(m_options.temporaryFolder).filePath(QStringLiteral("opened"));
        if (m_options.temporaryFolder.isEmpty() || !QDir().mkpath(opened))
            throw Failure(QStringLiteral("no usable temporary folder"));
        // Each call gets its own randomly named folder below opened, so copies of versions with
        // the same file name do not collide.
        QTemporaryDir place(opened + QStringLiteral("/XXXXXX"));
        if (!place.isValid())
            throw Failure(place.errorString());
        const QString name = m_version.kind == VersionKind::ArchiveMember
                                 ? m_version.member
                                 : FileNameOf(m_version.path);
        const QString copy = QDir(place.path()).filePath(name);
        CopyToNewFile(content(), copy);
        // Leaves only read permission for the owner and user, removing write permission.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        // Keeps the folder after return; a failure before this line lets QTemporaryDir remove it
        // together with any partial copy.
        place.setAutoRemove(false);
        return copy;
    }

private:
    // Turns a thrown Failure into problem and clears written; kept and logProblem keep their
    // values, so a keep copy made before the failure is still reported.
    RestoreOutcome attempt(const std::function<void()>& work) {
        try {
            work();
        } catch (const Failure& failure) {
            m_outcome.written.clear();
            m_outcome.problem = failure.description();
        }
        return m_outcome;
    }

    static void requireFolder(const QString& folder) {
        if (!IsFolder(folder))
            throw Failure(QStringLiteral("the folder %1 does not exist").arg(shown(folder)));
    }

    // Whether a version holds what state says the file holds now.
    static bool heldByOneOf(const FileState& state, const QList<BackupVersion>& versions) {
        // A match on size and modification time alone counts as holding the content; the bytes are
        // not compared.
        for (const BackupVersion& version : versions) {
            if (version.size == state.size && version.modified == state.modified)
                return true;
        }
        return false;
    }

    // A source that changed while the batch read it fails the restore before anything is flushed
    // or installed.
    int addCopy(const QString& source, const QString& folder) {
        const CopyBatch::Added added = m_copies.add(source, folder);
        if (added.copy.sourceChanged)
            throw Failure(QStringLiteral("%1 changed while it was read").arg(shown(source)));
        return added.slot;
    }

    // Installs the copy in slot under the first name of nameOf(1), nameOf(2), ... not taken.
    QString installUnderFreeName(int slot, const std::function<QString(int)>& nameOf) {
        // installNew returning false means the name is taken, and the next number is tried, up to
        // kMostNumbers names.
        for (int number = 1; number <= kMostNumbers; ++number) {
            const QString path = nameOf(number);
            if (m_copies.installNew(slot, path))
                return path;
        }
        throw Failure(QStringLiteral("every numbered name is taken"));
    }

    // The file that holds the version's content as it was listed.
    QString content() {
        // A plain copy is checked against its listing on each call; an archive member is unpacked
        // once, and its path is reused by later calls.
        if (m_version.kind != VersionKind::ArchiveMember) {
            requireAsListed(m_version.path, m_version.path);
            return m_version.path;
        }
        if (m_extracted.isEmpty())
            m_extracted = extract();
        return m_extracted;
    }

    // The member written by the archiver into a folder of this restore's own.
    QString extract() {
        // The archive itself must still be a regular file before any scratch folder is made.
        const FileState archive = OwnStateOf(m_version.path);
        if (!archive.regular)
            throw Failure(
                QStringLiteral("the archive %1 no longer exists").arg(shown(m_version.path)));
        if (m_options.temporaryFolder.isEmpty() || !IsFolder(m_options.temporaryFolder))
            throw Failure(QStringLiteral("no usable temporary folder to unpack the member in"));
        // m_scratch owns the scratch folder, so it and the unpacked member are removed when this
        // Restore ends, after the content has been copied.
        m_scratch.emplace(
            QDir(m_options.temporaryFolder).filePath(QStringLiteral("restore-XXXXXX")));
        if (!m_scratch->isValid())
            throw Failure(m_scratch->errorString());
        const QString archiver = FindArchiver(m_options.programFolder);
        if (archiver.isEmpty())
            throw Failure(QStringLiteral("the archiver 7za was not found"));
        // The archiver is given a list file naming the one member and unpacks into out; the member
        // is then looked for at its archive path below out.
        const QString list = m_scratch->filePath(QStringLiteral("list.txt"));
        const QString out = m_scratch->filePath(QStringLiteral("member"));
#ifdef Q_OS_WIN
        // The list line ends in CRLF and is written in the local 8-bit encoding on Windows and in
        // UTF-8 elsewhere.
        WriteWholeFile(list, (m_version.member + QStringLiteral("\r\n")).toLocal8Bit());
#else
        WriteWholeFile(list, (m_version.member + QStringLiteral("\r\n")).toUtf8());
#endif
        const ArchiverOutcome outcome = ExtractFromArchive(archiver, m_version.path, list, out, {});
        if (outcome.result != ArchiverOutcome::Result::Success)
            throw Failure(QStringLiteral("%1 could not be unpacked from %2: %3")
                              .arg(m_version.member, shown(m_version.path), outcome.reason));
        // The unpacked member must also match the listed size and modification time; messages name
        // the archive rather than the scratch path.
        const QString member = QDir(out).filePath(m_version.member);
        requireAsListed(member, m_version.path);
        return member;
    }

    // The content at path must be what the version was when listed: a run may have replaced it.
    void requireAsListed(const QString& path, const QString& shownPath) const {
        // Fails on a missing path, on a file that is not regular, or on any difference in size or
        // modification time from the listing.
        const FileState state = OwnStateOf(path);
        if (!state.exists)
            throw Failure(QStringLiteral("the backup %1 no longer exists").arg(shown(shownPath)));
        if (!state.regular)
            throw Failure(
                QStringLiteral("the backup %1 is not a regular file").arg(shown(shownPath)));
        if (state.size != m_version.size || state.modified != m_version.modified)
            throw Failure(
                QStringLiteral("the backup %1 changed since it was listed").arg(shown(shownPath)));
    }

    QString now() const {
        return GeneralDateTime(m_options.clock(), m_options.locale);
    }

    void logRestored(const QString& name) {
        log(RunLine::Restored(name, backupName(m_version), now()));
    }

    void log(const QString& line) {
        // With no history log path nothing is written; a failed append only sets logProblem and
        // never stops the restore.
        if (m_options.historyLogPath.isEmpty())
            return;
        try {
            AppendHistoryLine(m_options.historyLogPath, line);
        } catch (const Failure& failure) {
            m_outcome.logProblem = failure.description();
        }
    }

    const BackupVersion& m_version;
    const BackupOptions& m_options;
    CopyBatch m_copies;
    std::optional<QTemporaryDir> m_scratch; // where a member is unpacked, removed at the end
    QString m_extracted;
    RestoreOutcome m_outcome;
};
} // namespace

// Splits at the last dot only when that dot is not the first character: "a.tar.gz" keeps ".gz" as
// its extension, while ".profile" is all stem. Dividing modified by 1000000 turns nanoseconds into
// milliseconds. Number 1 adds nothing; number 3 gives "report (restored <time>) (3).txt".
QString RestoredCopyName(const QString& fileName, qint64 modified, int number) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QString time = QDateTime::fromMSecsSinceEpoch(modified / 1000000)
                             .toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    const QString taken = number > 1 ? QStringLiteral(" (%1)").arg(number) : QString();
    return stem % QStringLiteral(" (restored ") % time % QStringLiteral(")") % taken % extension;
}

RestoreOutcome RestoreAsCopy(const BackupVersion& version, const QString& original,
                             const BackupOptions& options, const QString& target) {
    // Each call makes its own Restore, so no state carries over from one restore to the next.
    return Restore(version, options).asCopy(original, target);
}

RestoreOutcome RestoreOverOriginal(const BackupVersion& version, const QString& original,
                                   const QList<BackupVersion>& versions,
                                   const BackupOptions& options) {
    return Restore(version, options).overOriginal(original, versions);
}

QString ReadOnlyCopy(const BackupVersion& version, const BackupOptions& options) {
    return Restore(version, options).readOnlyCopy();
}
