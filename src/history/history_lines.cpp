/*
 * Presents the history log and the older log beside it as rows of text for a list view. open()
 * records the paths and starts a reading. Each reading runs Read on a worker thread with copies of
 * the state it needs, then hands the result back through a queued call to takeReading, which
 * either replaces every row or appends the new ones. The file watcher starts a reading on any
 * change, and a change during a reading is remembered and read once that reading ends. Rows are
 * byte ranges into one buffer, decoded only when shown, and a second index lists the problem lines
 * for the filtered view.
 */
#include "history_lines.h"

#include "core/history_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {
// Where a line tells of a problem: a file not backed up, an archive not created or created
// with warnings, changes that are not watched. The words follow the file's name, so they are
// looked for from the end.
constexpr std::array kProblemWords{" was not ", " with warnings at ", " are not watched"};

// Indexes the lines of bytes[from, to) as lines of the whole buffer; the last one counts only
// when it is ended or when withUnended. Returns where the indexed lines end.
qsizetype IndexLines(const QByteArray& bytes, qsizetype from, qsizetype to, bool withUnended,
                     std::vector<std::tuple<qsizetype, qsizetype>>& lines) {
    qsizetype start = from;
    while (start < to) {
        const qsizetype newline = bytes.indexOf('\n', start);
        // With no newline before to, the rest is an unended line. It is indexed only when
        // withUnended; otherwise the return value stays at its start, so the caller can cut it
        // off.
        if (newline < 0 || newline >= to) {
            if (withUnended)
                lines.emplace_back(start, to - start);
            return withUnended ? to : start;
        }
        qsizetype length = newline - start;
        // A CRLF ending is left out of the line's length, and the step below skips the newline.
        // Example: "ab\r\ncd" from 0 to 6 without withUnended indexes (0, 2) and returns 4,
        // leaving "cd" unindexed.
        if (length > 0 && bytes.at(newline - 1) == '\r')
            --length;
        lines.emplace_back(start, length);
        start = newline + 1;
    }
    return start;
}
} // namespace

HistoryLines::HistoryLines(QObject* parent)
    : QAbstractListModel(parent) {
    // Either signal starts a reading; a burst of changes during one reading becomes a single
    // further reading.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &HistoryLines::startReading);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &HistoryLines::startReading);
}

// A std::thread that is still joinable when destroyed calls std::terminate, so a reading in flight
// is waited for here.
HistoryLines::~HistoryLines() {
    // A reading takes as long as two files of at most a few megabytes take to read.
    if (m_reader.joinable())
        m_reader.join();
}

void HistoryLines::open(const QString& logPath) {
    m_logPath = logPath;
    m_oldLogPath = FormOldHistoryLogPath(logPath);
    // Clearing m_readOnce makes the next reading whole, so a new path is read from its start and
    // not from the old log's offset.
    m_readOnce = false;
    followFiles();
    startReading();
}

// Any of the phrases anywhere in the line marks it as a problem line.
bool HistoryLines::IsProblemLine(QByteArrayView line) {
    return std::any_of(kProblemWords.begin(), kProblemWords.end(),
                       [&](const char* words) { return line.lastIndexOf(words) >= 0; });
}

void HistoryLines::followFiles() {
    // The folder tells of a log created, moved aside or removed; the file of lines appended.
    const QString folder = QFileInfo(m_logPath).absolutePath();
    // Paths are added only when they exist and are not watched yet. Because this runs after each
    // reading, a log that was created again is watched once more.
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(m_logPath) && QFileInfo(m_logPath).isFile())
        m_watcher.addPath(m_logPath);
}

void HistoryLines::startReading() {
    // Only one reader thread runs at a time. A change in the meantime just sets a flag, and
    // takeReading then starts one more reading.
    if (m_reading) {
        m_changedWhileReading = true;
        return;
    }
    m_reading = true;
    m_changedWhileReading = false;
    // The thread gets copies of the paths, offset and stamp rather than the members, so it reads
    // nothing the model's thread changes. Its only use of this is to post the result back.
    m_reader = std::thread([this, logPath = m_logPath, oldLogPath = m_oldLogPath,
                            whole = !m_readOnce, logRead = m_logRead, oldLog = m_oldLog] {
        Reading reading = Read(logPath, oldLogPath, whole, logRead, oldLog);
        // The queued call runs takeReading on the model's own thread, where the view reads the
        // rows.
        QMetaObject::invokeMethod(
            this, [this, reading] { takeReading(reading); }, Qt::QueuedConnection);
    });
}

HistoryLines::Reading HistoryLines::Read(const QString& logPath, const QString& oldLogPath,
                                         bool whole, qint64 logRead, const OldLogStamp& oldLog) {
    Reading reading;
    const QFileInfo oldInfo(oldLogPath);
    // The size and time of the older log; a change in them means it was replaced or removed.
    reading.oldLog = {oldInfo.isFile(), oldInfo.size(), oldInfo.lastModified().toMSecsSinceEpoch()};
    QFile log(logPath);
    // A log moved aside or started anew since the last reading is read again from its start.
    reading.whole = whole || reading.oldLog != oldLog || log.size() < logRead;
    std::vector<std::tuple<qsizetype, qsizetype>> lines;
    // Besides the caller asking for it, a whole reading follows when the log shrank. Example: 5000
    // bytes were read before, but the log now holds 200.
    if (reading.whole) {
        logRead = 0;
        QFile old(oldLogPath);
        // The older log comes first, and its last line counts even without a newline.
        if (reading.oldLog.exists && old.open(QIODevice::ReadOnly))
            reading.bytes = old.readAll();
        IndexLines(reading.bytes, 0, reading.bytes.size(), true, lines);
    }
    const qsizetype logStart = reading.bytes.size();
    // A missing log is not a problem: the rows then come from the older log alone.
    if (log.exists()) {
        // When open or seek fails, the problem is recorded, but any bytes already gathered from
        // the older log still become rows.
        if (log.open(QIODevice::ReadOnly) && log.seek(logRead))
            reading.bytes += log.readAll();
        else
            reading.problem =
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(logPath), log.errorString());
    }
    // A line being written is left for the next reading, which starts where it does.
    const qsizetype indexed =
        IndexLines(reading.bytes, logStart, reading.bytes.size(), false, lines);
    // The unended tail is cut off and read again next time. Example: with logRead 1000 and 300 new
    // bytes whose last 40 are an unfinished line, 260 are kept and logRead becomes 1260.
    reading.bytes.truncate(indexed);
    reading.logRead = logRead + (indexed - logStart);
    reading.lines.reserve(lines.size());
    // The problem flag is worked out on the thread, so the model's thread never scans the text.
    for (const auto& [start, length] : lines)
        reading.lines.push_back(
            {start, length, IsProblemLine(QByteArrayView(reading.bytes).sliced(start, length))});
    return reading;
}

void HistoryLines::takeReading(Reading reading) {
    // The thread has already posted its result and is ending, so join returns promptly and frees
    // m_reader for the next reading.
    m_reader.join();
    m_reading = false;
    m_readOnce = true;
    m_problem = reading.problem;
    m_logRead = reading.logRead;
    m_oldLog = reading.oldLog;
    if (reading.whole) {
        beginResetModel();
        m_bytes = std::move(reading.bytes);
        m_lines = std::move(reading.lines);
        m_problemLines.clear();
        for (int line = 0; line < static_cast<int>(m_lines.size()); ++line) {
            if (m_lines[line].problem)
                m_problemLines.push_back(line);
        }
        endResetModel();
    } else if (!reading.lines.empty()) {
        // Starts in the new lines count from the start of reading.bytes, so base moves them onto
        // the end of m_bytes.
        const qsizetype base = m_bytes.size();
        // Only lines that pass the filter become rows. Example: with the filter on, 5 new lines of
        // which 2 are problems add rows rowCount() and rowCount()+1.
        int added = 0;
        for (const Line& line : reading.lines)
            added += !m_problemsOnly || line.problem;
        // The insert is announced before the buffer and indexes grow, while rowCount() is still
        // the old count. It is skipped when nothing becomes a row, because an empty range cannot
        // be announced.
        if (added > 0)
            beginInsertRows({}, rowCount(), rowCount() + added - 1);
        m_bytes += reading.bytes;
        for (Line line : reading.lines) {
            line.start += base;
            if (line.problem)
                m_problemLines.push_back(static_cast<int>(m_lines.size()));
            m_lines.push_back(line);
        }
        if (added > 0)
            endInsertRows();
    }
    // The watch is renewed after each reading, in case the log was removed and made again.
    followFiles();
    Q_EMIT readingFinished();
    // A change that arrived during this reading is read now.
    if (m_changedWhileReading)
        startReading();
}

// The model is reset, since the filter changes which line every row stands for.
void HistoryLines::setProblemsOnly(bool only) {
    if (only == m_problemsOnly)
        return;
    beginResetModel();
    m_problemsOnly = only;
    endResetModel();
}

// Maps a row to its index in m_lines: the same number without the filter, otherwise through
// m_problemLines.
int HistoryLines::lineOfRow(int row) const {
    return m_problemsOnly ? m_problemLines[row] : row;
}

int HistoryLines::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_problemsOnly ? m_problemLines.size() : m_lines.size());
}

QString HistoryLines::lineText(int row) const {
    const Line& line = m_lines[lineOfRow(row)];
    // The bytes are decoded only here, when a row is shown, copied or searched.
    return DecodeHistoryLine(QByteArrayView(m_bytes).sliced(line.start, line.length));
}

QVariant HistoryLines::data(const QModelIndex& index, int role) const {
    // Rows out of range and child indexes get no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return lineText(index.row());
    if (role == ProblemRole)
        return m_lines[lineOfRow(index.row())].problem;
    return {};
}

int HistoryLines::find(const QString& text, int from, bool backwards) const {
    const int rows = rowCount();
    if (text.isEmpty() || rows == 0)
        return -1;
    const int step = backwards ? -1 : 1;
    for (int at = 1; at <= rows; ++at) {
        // The search wraps both ways. Example: with 10 rows, going forward from 9 reaches row 0
        // first; going backwards from 0 gives (-1 % 10 + 10) % 10 = 9. The loop visits each row
        // once, with from itself last.
        const int row = ((from + step * at) % rows + rows) % rows;
        if (lineText(row).contains(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}
