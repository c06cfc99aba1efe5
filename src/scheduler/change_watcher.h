#pragma once

#include "folder_watcher.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// Which listed files changed and when each is due for a backup: a file is due once it has
// been quiet for a while after its last change, at most once a minute, so a burst of saves
// makes one backup and a file written without pause makes one a minute. Watches the folders
// that hold the files and ignores every name that is not listed. While nothing changes it
// does no work at all: its one timer runs only while a change waits.
class ChangeWatcher : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a clock that counts suspend (BootClockMilliseconds).
    using Clock = std::function<qint64()>;

    static constexpr qint64 kQuietMs = 10'000;
    static constexpr qint64 kSpacingMs = 60'000;

    struct Unwatched {
        QString file;
        WatchStart why;
        friend bool operator==(const Unwatched&, const Unwatched&) = default;
    };

    explicit ChangeWatcher(Clock clock, QObject* parent = nullptr);

    // Watches the folders of files (absolute paths) from now on; an empty list watches none.
    // Changes are reported by the paths as given.
    void setFiles(const QStringList& files);
    int watchedCount() const { return m_watchedCount; }
    // The listed files whose folder cannot be watched, in list order.
    const QList<Unwatched>& unwatched() const { return m_unwatched; }

    // The changed files whose moment has come, in list order. They count as backed up now:
    // the next backup of each comes a minute later at the earliest.
    QStringList takeDue();
    // When the next changed file's moment comes; none while no change waits.
    std::optional<qint64> nextDueMs() const;

public Q_SLOTS:
    // Emits due() when a changed file's moment has come; the timer calls it at that moment.
    void checkDue();

Q_SIGNALS:
    void fileChanged(const QString& file);
    // Changed files wait for takeDue().
    void due();
    // The count of watched files or the list of unwatched ones changed.
    void watchesChanged();

private:
    struct Listed {
        QString file; // as given
        QString folder;
    };
    struct Change {
        qint64 firstMs = 0; // the first change since the last backup
        qint64 lastMs = 0;
    };

    void retarget();
    // Watches folder or, while it is missing, its nearest existing parent for the name that
    // leads to it.
    WatchStart watchOrAwait(const QString& folder, QSet<QString>& needed);
    void onNameChanged(const QString& folder, const QString& name);
    void touch(const QString& file, qint64 nowMs);
    qint64 dueMs(const QString& file, const Change& change) const;
    // Sets the timer for the next moment after nowMs; true when a file is due already.
    bool armTimer(qint64 nowMs);

    Clock m_clock;
    FolderWatcher m_folders;
    QTimer m_dueTimer;
    qint64 m_armedMs = 0; // the moment the timer is set for, while it runs
    QList<Listed> m_files;
    QHash<QString, QHash<QString, QString>> m_filesByFolder; // folder -> name -> listed file
    QHash<QString, WatchStart> m_folderStates;               // of the folders holding files
    QSet<QString> m_watched; // every folder watched: the listed files' and their parents
    QHash<QString, QSet<QString>> m_awaited; // parent -> names that lead to a missing folder
    QHash<QString, Change> m_changes;
    QHash<QString, qint64> m_lastBackupMs;
    int m_watchedCount = 0;
    QList<Unwatched> m_unwatched;
};

// What the person is told of files whose changes are not watched, "Changes to 3 files are not
// watched: ...; the interval backs them up.", naming a few of them by name; empty when none.
QString UnwatchedNotice(const QList<ChangeWatcher::Unwatched>& unwatched);
// The same for the history log: in English, naming the files by path, "... are not watched
// since <since>: ...".
QString UnwatchedHistoryLine(const QList<ChangeWatcher::Unwatched>& unwatched,
                             const QString& since);
