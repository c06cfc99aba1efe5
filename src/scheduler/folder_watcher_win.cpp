/*
 * Passes on the system's folder notices through QFileSystemWatcher, which names only the folder,
 * so every change becomes nameChanged with an empty name. A report for a path that is no longer a
 * folder drops its watch and becomes folderGone. watch() checks for the folder first to answer
 * Missing, and this code never answers Network.
 */
#include "folder_watcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

// The system's folder notices as Qt hands them on: they name the folder, not the name that
// changed in it.
struct FolderWatcher::Private {
    QFileSystemWatcher watcher;
};

FolderWatcher::FolderWatcher(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    connect(&d->watcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& folder) {
                // Qt reports the watched folder's own deletion or move through this same signal,
                // so whether it is still a folder tells the two apart.
                if (QFileInfo(folder).isDir()) {
                    emit nameChanged(folder, QString());
                } else {
                    d->watcher.removePath(folder);
                    emit folderGone(folder);
                }
            });
}

FolderWatcher::~FolderWatcher() = default;

WatchStart FolderWatcher::watch(const QString& folder) {
    if (d->watcher.directories().contains(folder))
        return {};
    if (!QFileInfo(folder).isDir())
        return {WatchRefusal::Missing, {}};
    if (!d->watcher.addPath(folder))
        return {WatchRefusal::Other, QStringLiteral("The folder cannot be watched.")};
    return {};
}

void FolderWatcher::unwatch(const QString& folder) {
    d->watcher.removePath(folder);
}
