/*
 * Looks up file states for a run, turning a Failure into an empty state so the caller can look
 * again to learn why. StatesOf splits the paths in half and looks up the second half on another
 * thread while the calling thread does the first. StatesAhead looks up every path in order on a
 * jthread and publishes its progress through m_looked, which at() waits on. SettleRule decides
 * from change times whether a copy was made after its source's last change had settled, learning
 * each device's time resolution once.
 */
#include "file_states.h"

#include "core/failure.h"

#include <future>
#include <system_error>

namespace {
// Fewer paths than this are not worth a thread.
constexpr std::size_t kPathsWorthAThread = 64;

// Only Failure becomes no state; any other exception passes through.
std::optional<FileState> lookUp(const QString& path, StateLookUp look) {
    try {
        return look(path);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

void lookUpAll(std::span<const QString> paths, StateLookUp look,
               std::span<std::optional<FileState>> states) {
    for (std::size_t i = 0; i < paths.size(); ++i)
        states[i] = lookUp(paths[i], look);
}
} // namespace

bool SettleRule::settledBefore(const QString& sourcePath, const FileState& source, qint64 madeAt) {
    // The usual case needs no look at the file system.
    if (source.changed + kCoarsestTimeResolution <= madeAt)
        return true;
    // Only near the edge is the file system asked, once per device, through resolutionOf.
    return source.changed + resolutionOf(sourcePath, source) <= madeAt;
}

bool SettleRule::holdsAsItIs(const QString& sourcePath, const FileState& source,
                             const FileState& backup) {
    return backup.regular && !backup.sameFileAs(source) && backup.size == source.size &&
           backup.modified == source.modified && settledBefore(sourcePath, source, backup.changed);
}

qint64 SettleRule::resolutionOf(const QString& path, const FileState& state) {
    // The cache is keyed by device, so paths on one file system share one look.
    auto finest = m_finest.constFind(state.device);
    if (finest == m_finest.cend())
        finest = m_finest.insert(state.device, FinestTimeResolutionOf(path));
    // A change time is never set by hand, so whole seconds there mean whole seconds kept (ext4
    // with small inodes).
    constexpr qint64 kSecond = 1000000000;
    // With a finest resolution of 1 ns, changed = 5000000000 gives a whole second, while
    // 5000000001 keeps 1 ns.
    if (*finest < kSecond && state.changed % kSecond == 0)
        return kSecond;
    return *finest;
}

std::vector<std::optional<FileState>> StatesOf(std::span<const QString> paths, StateLookUp look) {
    std::vector<std::optional<FileState>> states(paths.size());
    const std::span<std::optional<FileState>> all(states);
    // Below 64 paths everything runs on the calling thread.
    if (paths.size() < kPathsWorthAThread) {
        lookUpAll(paths, look, all);
        return states;
    }
    // The second thread takes the smaller half: 65 paths give it the last 32 and leave 33 here.
    const std::size_t half = paths.size() / 2;
    // Deferred (run here) when no thread can be had.
    std::future<void> second = std::async(std::launch::async | std::launch::deferred, lookUpAll,
                                          paths.last(half), look, all.last(half));
    lookUpAll(paths.first(paths.size() - half), look, all.first(paths.size() - half));
    // Waits for the other half to be written, and rethrows anything it threw.
    second.get();
    return states;
}

StatesAhead::StatesAhead(std::span<const QString> paths, StateLookUp look)
    : m_paths(paths)
    , m_look(look)
    , m_states(paths.size()) {
    try {
        // If the thread cannot be started, m_thread stays not joinable and at() does the look-ups
        // itself.
        m_thread = std::jthread([this](const std::stop_token& stop) { lookAhead(stop); });
    } catch (const std::system_error&) {
    }
}

const std::optional<FileState>& StatesAhead::at(std::size_t i) {
    if (!m_thread.joinable()) {
        m_states[i] = lookUp(m_paths[i], m_look);
        return m_states[i];
    }
    // Precondition i < paths.size(); wait blocks while m_looked still equals looked.
    for (std::size_t looked = m_looked.load(); looked <= i; looked = m_looked.load())
        m_looked.wait(looked);
    return m_states[i];
}

void StatesAhead::lookAhead(const std::stop_token& stop) {
    for (std::size_t i = 0; i < m_paths.size() && !stop.stop_requested(); ++i) {
        m_states[i] = lookUp(m_paths[i], m_look);
        // Stored only after m_states[i] is written, so a reader that sees i + 1 finds the state
        // set.
        m_looked.store(i + 1);
        m_looked.notify_one();
    }
}
