#pragma once

#include "file_copy.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <optional>
#include <span>
#include <thread>
#include <vector>

// Tells whether a change made to a source after madeAt, the moment a copy of it was taken,
// shows in its change time: not while that change time lies within the resolution of its file
// system's times of madeAt, where a later write can leave every time as it was. madeAt is a time
// of the file system's own clock: the change time the copy got when it was put in place. Used
// by one run: it learns each file system's resolution once.
class SettleRule {
public:
    bool settledBefore(const QString& sourcePath, const FileState& source, qint64 madeAt);
    // Whether backup, the state of a copy looked at without following links, holds source as it
    // is now: a regular file other than the source, with its size and modification time, made
    // after the source's last change had settled.
    bool holdsAsItIs(const QString& sourcePath, const FileState& source, const FileState& backup);
    // How finely the file system of path, whose state is state, keeps times, in nanoseconds.
    qint64 resolutionOf(const QString& path, const FileState& state);

private:
    QHash<quint64, qint64> m_finest; // FinestTimeResolutionOf by device
};

// A run looks at thousands of files one after another, and each look-up is mostly the system
// walking the path: these spread the look-ups over a second thread. A path whose look-up
// failed has no state; its caller looks again to learn why.

// StateOf or OwnStateOf.
using StateLookUp = FileState (*)(const QString& path);

// The states of paths, half of them looked up on a second thread.
std::vector<std::optional<FileState>> StatesOf(std::span<const QString> paths, StateLookUp look);

// Looks up the states of paths in order on a second thread, ahead of a caller that takes them
// one by one and does work of its own on each in between.
class StatesAhead {
public:
    StatesAhead(std::span<const QString> paths, StateLookUp look);
    StatesAhead(const StatesAhead&) = delete;
    StatesAhead& operator=(const StatesAhead&) = delete;

    // The state of paths[i], waiting for its look-up if need be.
    const std::optional<FileState>& at(std::size_t i);

private:
    void lookAhead(const std::stop_token& stop);

    std::span<const QString> m_paths;
    StateLookUp m_look;
    std::vector<std::optional<FileState>> m_states;
    std::atomic<std::size_t> m_looked = 0; // m_states up to here are set
    // Last, so that it stops and ends before the states go. Not started when no thread could be
    // had: then at() looks up itself.
    std::jthread m_thread;
};
