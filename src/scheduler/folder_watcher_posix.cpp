#include "folder_watcher.h"

#include "core/platform.h"

#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr uint32_t kMask =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose server does not tell this computer about changes made elsewhere.
bool IsNetworkFileSystem(const QString& folder) {
    struct statfs facts {};
    if (::statfs(QFile::encodeName(folder).constData(), &facts) != 0)
        return false;
    switch (static_cast<quint32>(facts.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x01021997: // 9P
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x00C36400: // Ceph
    case 0x564C:     // NCP
        return true;
    default:
        return false;
    }
}

WatchStart Refused(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return {WatchRefusal::Missing, {}};
    case ENOSPC:
    case EMFILE:
        return {WatchRefusal::NoRoom, SystemErrorText(error)};
    default:
        return {WatchRefusal::Other, SystemErrorText(error)};
    }
}

struct Event {
    int watch;
    uint32_t mask;
    QString name;
};
} // namespace

struct FolderWatcher::Private {
    FolderWatcher* owner;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    // Two paths to the same folder (a link, a bind mount) share one watch.
    QHash<int, QStringList> foldersOfWatch;
    QHash<QString, int> watchOfFolder;

    ~Private() {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }

    // The descriptor is made at the first watch, so a program that watches nothing holds none.
    int open() {
        if (fd >= 0)
            return 0;
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return errno;
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, owner,
                         [this] { readEvents(); });
        return 0;
    }

    void forget(int watch) {
        for (const QString& folder : foldersOfWatch.take(watch))
            watchOfFolder.remove(folder);
    }

    void readEvents() {
        std::vector<Event> events;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                events.push_back({event->wd, event->mask,
                                  event->len ? QFile::decodeName(event->name) : QString()});
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        // Receivers may watch and unwatch while they hear of an event, so each event looks
        // its folders up afresh.
        for (const Event& event : events) {
            if (event.mask & IN_Q_OVERFLOW) {
                // Notices were lost: anything in any folder may have changed.
                for (const QString& folder : watchOfFolder.keys())
                    emit owner->nameChanged(folder, QString());
            } else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                const QStringList folders = foldersOfWatch.value(event.watch);
                if (folders.isEmpty())
                    continue;
                // A folder moved away keeps its watch; it would report names under a path
                // that no longer leads to it.
                if (!(event.mask & IN_IGNORED))
                    ::inotify_rm_watch(fd, event.watch);
                forget(event.watch);
                for (const QString& folder : folders)
                    emit owner->folderGone(folder);
            } else {
                for (const QString& folder : foldersOfWatch.value(event.watch))
                    emit owner->nameChanged(folder, event.name);
            }
        }
    }
};

FolderWatcher::FolderWatcher(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    d->owner = this;
}

FolderWatcher::~FolderWatcher() = default;

WatchStart FolderWatcher::watch(const QString& folder) {
    if (d->watchOfFolder.contains(folder))
        return {};
    if (const int error = d->open())
        return Refused(error);
    if (IsNetworkFileSystem(folder))
        return {WatchRefusal::Network, {}};
    const int watch = ::inotify_add_watch(d->fd, QFile::encodeName(folder).constData(), kMask);
    if (watch < 0)
        return Refused(errno);
    d->foldersOfWatch[watch].append(folder);
    d->watchOfFolder.insert(folder, watch);
    return {};
}

void FolderWatcher::unwatch(const QString& folder) {
    const auto found = d->watchOfFolder.constFind(folder);
    if (found == d->watchOfFolder.constEnd())
        return;
    const int watch = found.value();
    d->watchOfFolder.erase(found);
    QStringList& sharing = d->foldersOfWatch[watch];
    sharing.removeOne(folder);
    if (sharing.isEmpty()) {
        d->foldersOfWatch.remove(watch);
        ::inotify_rm_watch(d->fd, watch);
    }
}
