/*
 * Watches the folders holding a list of files and turns reported name changes into pending changes
 * per file. A change becomes due after a quiet pause, or at the latest a spacing after the first
 * change, but never sooner than a spacing after that file's last backup. setFiles() builds the
 * file-by-folder maps and calls retarget(), which watches each folder, or else the nearest
 * existing ancestor of a missing one, so that the folder's appearance is noticed. touch() records
 * a change and pulls the single-shot timer earlier; checkDue() signals due(), and takeDue() hands
 * over the due files and re-arms the timer.
 */
#include "change_watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {
enum class Language { Person, HistoryLog };

QString Text(Language language, const char* english) {
    // History texts stay in English, while texts for the person are translated under the
    // "ChangeWatcher" context; QT_TRANSLATE_NOOP only marks the literals for extraction.
    return language == Language::HistoryLog ? QString::fromLatin1(english)
                                            : QCoreApplication::translate("ChangeWatcher", english);
}

QString RefusalText(Language language, const WatchStart& why) {
    switch (why.refusal) {
    case WatchRefusal::Missing:
        return Text(language, QT_TRANSLATE_NOOP("ChangeWatcher", "the folder does not exist yet"));
    case WatchRefusal::NoRoom:
        return Text(
            language,
            QT_TRANSLATE_NOOP("ChangeWatcher", "the system's limit of watched folders is reached"));
    case WatchRefusal::Network:
        return Text(language,
                    QT_TRANSLATE_NOOP("ChangeWatcher", "the folder is on a network file system"));
    case WatchRefusal::None:
    case WatchRefusal::Other:
        break;
    }
    // None and Other use the system's error text carried in the WatchStart.
    return why.errorText;
}

// "reason (a.txt, b.txt and 4 more); other reason (c.txt)", in the order the reasons first
// come in the list.
QString Reasons(const QList<ChangeWatcher::Unwatched>& unwatched, Language language,
                qsizetype namesShown) {
    QStringList reasons;
    QList<QStringList> namesOf;
    for (const ChangeWatcher::Unwatched& file : unwatched) {
        const QString reason = RefusalText(language, file.why);
        qsizetype at = reasons.indexOf(reason);
        if (at < 0) {
            at = reasons.size();
            reasons.append(reason);
            namesOf.append(QStringList());
        }
        namesOf[at].append(language == Language::HistoryLog ? file.file
                                                            : QFileInfo(file.file).fileName());
    }
    QStringList parts;
    for (qsizetype at = 0; at < reasons.size(); ++at) {
        const QStringList& names = namesOf[at];
        // With five names and namesShown 3, the first three are joined and then wrapped as "… and
        // 2 more".
        QString shown = names.first(std::min(names.size(), namesShown)).join(QStringLiteral(", "));
        if (names.size() > namesShown)
            shown = Text(language, QT_TRANSLATE_NOOP("ChangeWatcher", "%1 and %2 more"))
                        .arg(shown, QString::number(names.size() - namesShown));
        parts.append(QStringLiteral("%1 (%2)").arg(reasons[at], shown));
    }
    return parts.join(QStringLiteral("; "));
}
} // namespace

QString UnwatchedNotice(const QList<ChangeWatcher::Unwatched>& unwatched) {
    if (unwatched.isEmpty())
        return {};
    // The notice shows at most three file names per reason; the history line shows up to twenty
    // full paths.
    const QString why = Reasons(unwatched, Language::Person, 3);
    if (unwatched.size() == 1)
        return ChangeWatcher::tr("Changes to 1 file are not watched: %1; the interval backs it up.")
            .arg(why);
    return ChangeWatcher::tr("Changes to %1 files are not watched: %2; the interval backs them up.")
        .arg(QString::number(unwatched.size()), why);
}

QString UnwatchedHistoryLine(const QList<ChangeWatcher::Unwatched>& unwatched,
                             const QString& since) {
    if (unwatched.isEmpty())
        return {};
    const bool one = unwatched.size() == 1;
    // Counts and pronouns are built here untranslated; since is inserted as given.
    return QStringLiteral("Changes to %1 are not watched since %2: %3; the interval backs %4 up.")
        .arg(one ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(unwatched.size()),
             since, Reasons(unwatched, Language::HistoryLog, 20),
             one ? QStringLiteral("it") : QStringLiteral("them"));
}

ChangeWatcher::ChangeWatcher(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock)) {
    m_dueTimer.setSingleShot(true);
    m_dueTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dueTimer, &QTimer::timeout, this, &ChangeWatcher::checkDue);
    connect(&m_folders, &FolderWatcher::nameChanged, this, &ChangeWatcher::onNameChanged);
    // Dropped from the watched set so that retarget() tries the folder again. Only a folder
    // already holding listed files gets the Missing state, which lets retarget() rescan its files
    // once it is watched again.
    connect(&m_folders, &FolderWatcher::folderGone, this, [this](const QString& folder) {
        m_watched.remove(folder);
        const auto state = m_folderStates.find(folder);
        if (state != m_folderStates.end())
            *state = {WatchRefusal::Missing, {}};
        retarget();
    });
}

void ChangeWatcher::setFiles(const QStringList& files) {
    m_files.clear();
    m_filesByFolder.clear();
    QSet<QString> listed;
    for (const QString& file : files) {
        // Paths are cleaned before they are keyed, so two spellings of one file count once and the
        // first spelling is kept. Relative paths, and paths with no file name, are skipped.
        const QFileInfo info(QDir::cleanPath(file));
        if (!info.isAbsolute() || info.fileName().isEmpty())
            continue;
        QString& entry = m_filesByFolder[info.path()][info.fileName()];
        if (!entry.isEmpty())
            continue; // listed twice
        entry = file;
        m_files.append({file, info.path()});
        listed.insert(file);
    }
    // Pending changes and last-backup moments survive for files still listed. Folder states
    // survive only for folders that still hold listed files.
    m_changes.removeIf([&](const auto& change) { return !listed.contains(change.key()); });
    m_lastBackupMs.removeIf([&](const auto& last) { return !listed.contains(last.key()); });
    m_folderStates.removeIf(
        [&](const auto& state) { return !m_filesByFolder.contains(state.key()); });
    retarget();
    // Re-armed after the pruning so the timer no longer aims at dropped files; whether anything is
    // already due is left for takeDue().
    armTimer(m_clock());
}

void ChangeWatcher::retarget() {
    QSet<QString> needed;
    // Rebuilt on every pass; watchOrAwait() fills it again.
    m_awaited.clear();
    const qint64 nowMs = m_clock();
    // In list order, so that past the system's limit the first files listed are watched.
    QSet<QString> tried;
    for (const Listed& listed : std::as_const(m_files)) {
        const QString& folder = listed.folder;
        if (tried.contains(folder))
            continue;
        tried.insert(folder);
        const WatchStart start = watchOrAwait(folder, needed);
        const auto before = m_folderStates.constFind(folder);
        // A folder that has just appeared may hold files written before its watch was set.
        if (start.watched() && before != m_folderStates.cend() && !before->watched()) {
            for (const QString& file : m_filesByFolder.value(folder)) {
                if (QFileInfo::exists(file))
                    touch(file, nowMs);
            }
        }
        m_folderStates.insert(folder, start);
    }
    // Folders watched before but no longer needed are released before the watched set is replaced.
    for (const QString& folder : std::as_const(m_watched)) {
        if (!needed.contains(folder))
            m_folders.unwatch(folder);
    }
    m_watched = needed;

    int watchedCount = 0;
    QList<Unwatched> unwatched;
    for (const Listed& listed : std::as_const(m_files)) {
        // Every listed folder received a state in the first loop, so this lookup never inserts a
        // default.
        const WatchStart& start = m_folderStates[listed.folder];
        if (start.watched())
            ++watchedCount;
        else
            unwatched.append({listed.file, start});
    }
    // watchesChanged() fires only when the count or the list of unwatched files differs from the
    // last pass.
    if (watchedCount != m_watchedCount || unwatched != m_unwatched) {
        m_watchedCount = watchedCount;
        m_unwatched = std::move(unwatched);
        emit watchesChanged();
    }
}

// For a missing folder, this climbs the ancestors until one can be watched and records the missing
// child's name there. It stops at the root, where path() equals filePath(), or at any refusal
// other than Missing. For example, /mnt/d/docs missing under a missing /mnt/d gives a watch on
// /mnt awaiting "d". The folder's own result is returned, so its files still count as unwatched.
WatchStart ChangeWatcher::watchOrAwait(const QString& folder, QSet<QString>& needed) {
    const WatchStart start = m_folders.watch(folder);
    if (start.watched()) {
        needed.insert(folder);
        return start;
    }
    if (start.refusal != WatchRefusal::Missing)
        return start;
    // The name that leads to it may appear in the nearest folder that exists.
    for (QFileInfo missing(folder);;) {
        const QString parent = missing.path();
        if (parent == missing.filePath())
            break;
        const WatchStart parentStart = m_folders.watch(parent);
        if (parentStart.watched()) {
            needed.insert(parent);
            m_awaited[parent].insert(missing.fileName());
            break;
        }
        if (parentStart.refusal != WatchRefusal::Missing)
            break;
        missing.setFile(parent);
    }
    return start;
}

void ChangeWatcher::onNameChanged(const QString& folder, const QString& name) {
    const qint64 nowMs = m_clock();
    const auto listed = m_filesByFolder.constFind(folder);
    if (listed != m_filesByFolder.cend()) {
        // An empty name stands for an unspecified change in the folder, so every listed file there
        // is touched.
        if (name.isEmpty()) {
            for (const QString& file : listed.value())
                touch(file, nowMs);
        } else if (const auto file = listed->constFind(name); file != listed->cend()) {
            touch(file.value(), nowMs);
        }
    }
    const auto awaited = m_awaited.constFind(folder);
    // A change to an awaited name, or an unspecified one, may mean the missing folder has
    // appeared, so the watches are worked out again.
    if (awaited != m_awaited.cend() && (name.isEmpty() || awaited->contains(name)))
        retarget();
}

void ChangeWatcher::touch(const QString& file, qint64 nowMs) {
    auto change = m_changes.find(file);
    // The first change sets both moments; later ones move only the last.
    if (change == m_changes.end())
        change = m_changes.insert(file, {nowMs, nowMs});
    else
        change->lastMs = nowMs;
    emit fileChanged(file);
    // A change only moves its own file's moment later, so the timer need only come earlier.
    const qint64 due = dueMs(file, change.value());
    if (!m_dueTimer.isActive() || due < m_armedMs) {
        m_armedMs = due;
        // A due moment already past runs the timer at once, and the wait is capped to the int
        // range that QTimer takes.
        m_dueTimer.start(int(std::clamp<qint64>(due - nowMs, 0, INT_MAX)));
    }
}

qint64 ChangeWatcher::dueMs(const QString& file, const Change& change) const {
    // A file written without pause is never quiet: the minute since its first change caps
    // the wait.
    qint64 due = std::min(change.lastMs + kQuietMs, change.firstMs + kSpacingMs);
    const auto lastBackup = m_lastBackupMs.constFind(file);
    if (lastBackup != m_lastBackupMs.cend())
        due = std::max(due, lastBackup.value() + kSpacingMs);
    return due;
}

bool ChangeWatcher::armTimer(qint64 nowMs) {
    bool anyDue = false;
    std::optional<qint64> next;
    for (auto change = m_changes.cbegin(); change != m_changes.cend(); ++change) {
        const qint64 due = dueMs(change.key(), change.value());
        // Files already due do not count toward the timer, so with only those pending the timer
        // stops and due() is not repeated.
        if (due <= nowMs)
            anyDue = true;
        else
            next = std::min(next.value_or(due), due);
    }
    // Files already due wait for takeDue(), not for the timer.
    if (next) {
        m_armedMs = *next;
        // Only moments after nowMs arm the timer here, so no lower clamp is needed.
        m_dueTimer.start(int(std::min<qint64>(*next - nowMs, INT_MAX)));
    } else {
        m_dueTimer.stop();
    }
    return anyDue;
}

void ChangeWatcher::checkDue() {
    if (armTimer(m_clock()))
        emit due();
}

QStringList ChangeWatcher::takeDue() {
    QStringList taken;
    if (m_changes.isEmpty())
        return taken;
    const qint64 nowMs = m_clock();
    // Walks the list, so the files come back in list order. Each file's backup moment is recorded,
    // which holds its next due moment at least a spacing away.
    for (const Listed& listed : std::as_const(m_files)) {
        const auto change = m_changes.constFind(listed.file);
        if (change != m_changes.cend() && dueMs(listed.file, change.value()) <= nowMs) {
            taken.append(listed.file);
            m_changes.erase(change);
            m_lastBackupMs.insert(listed.file, nowMs);
        }
    }
    armTimer(nowMs);
    return taken;
}

std::optional<qint64> ChangeWatcher::nextDueMs() const {
    std::optional<qint64> next;
    // Unlike armTimer(), this includes changes already due, so the result may lie at or before
    // now; it is empty when nothing is pending.
    for (auto change = m_changes.cbegin(); change != m_changes.cend(); ++change) {
        const qint64 due = dueMs(change.key(), change.value());
        next = std::min(next.value_or(due), due);
    }
    return next;
}
