#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QFileSystemWatcher>
#include <QString>

#include <thread>
#include <vector>

// The lines of the history log for a viewer, the older log's first, so the newest line is the
// last row. The files are read on a thread of their own, so a log of many megabytes does not
// hold up the window, and followed while they change: appended lines are added as rows, and a
// log that was started anew or cleared is read again as a whole.
class HistoryLines : public QAbstractListModel {
    Q_OBJECT
public:
    // Whether the row tells of a problem (bool).
    static constexpr int ProblemRole = Qt::UserRole + 1;

    explicit HistoryLines(QObject* parent = nullptr);
    ~HistoryLines() override;

    // Starts reading the log at logPath and the older log beside it, and follows both.
    void open(const QString& logPath);
    bool isReading() const { return m_reading; }
    // Why the log could not be read at the last reading; empty when it could.
    const QString& problem() const { return m_problem; }

    // Shows only the lines that tell of a problem: a file not backed up, an archive not made or
    // made with warnings.
    void setProblemsOnly(bool only);
    bool problemsOnly() const { return m_problemsOnly; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString lineText(int row) const;
    // The nearest row after from (before it when backwards), going round past the end, whose
    // text holds text in any letter case; -1 when no row does.
    int find(const QString& text, int from, bool backwards = false) const;

    // Whether a line of the log tells of a problem.
    static bool IsProblemLine(QByteArrayView line);

Q_SIGNALS:
    // A reading has ended; the rows now show the files as they were then.
    void readingFinished();

private:
    struct Line {
        qsizetype start;
        qsizetype length;
        bool problem;
    };
    // The older log's size and time, which change only when it is replaced or removed.
    struct OldLogStamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedMsecs = 0;
        bool operator==(const OldLogStamp&) const = default;
    };
    // What one reading found: both files as a whole, or what was appended to the log.
    struct Reading {
        bool whole = false;
        QByteArray bytes;        // complete lines only, where the log is concerned
        std::vector<Line> lines; // start counted from the beginning of bytes
        qint64 logRead = 0;      // how far the log is read now
        OldLogStamp oldLog;
        QString problem;
    };

    // Runs on the reading thread: reads both files when whole, else the log from logRead on.
    static Reading Read(const QString& logPath, const QString& oldLogPath, bool whole,
                        qint64 logRead, const OldLogStamp& oldLog);
    void startReading();
    void takeReading(Reading reading);
    void followFiles();
    int lineOfRow(int row) const;

    QString m_logPath;
    QString m_oldLogPath;
    QFileSystemWatcher m_watcher;
    std::thread m_reader;
    bool m_reading = false;
    bool m_changedWhileReading = false;
    bool m_readOnce = false;

    QByteArray m_bytes;
    std::vector<Line> m_lines;
    std::vector<int> m_problemLines; // indexes into m_lines
    qint64 m_logRead = 0;
    OldLogStamp m_oldLog;
    QString m_problem;
    bool m_problemsOnly = false;
};
