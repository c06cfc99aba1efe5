#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TemporaryFolder;

// The history log: a plain-text file with one line per backup result. It lasts: when an append
// would take it past kHistoryLogLimit it becomes "Tallowick.old.txt" (replacing an older one)
// and a new file starts.

constexpr qint64 kHistoryLogLimit = 8 * 1024 * 1024;

// folder + "/Tallowick.txt"; empty when there is no folder.
QString FormHistoryLogPath(const QString& folder);

// Where the log is kept, worked out once at start-up: in the temporary folder when "TEMP" names
// one (its private sub-folder when others can write to it), else in the user's state folder.
QString ResolveHistoryLogPath(const TemporaryFolder& temporary);

// The earlier log beside logPath: "Tallowick.old.txt".
QString FormOldHistoryLogPath(const QString& logPath);

// Appends line and CR LF to the log at logPath (UTF-8 on POSIX), creating it when missing. The
// line goes out in one write under a lock on the file, so lines of two running copies never
// interleave and none is lost when one of them starts a new file. Control characters in line are
// written escaped ("\n", "\r", "\x1b"), so a file name cannot split a line. A log reached through
// a link, or that is not a plain file of this user, is refused. Throws Failure with the system's
// wording. A full log that cannot be moved to the old log's name still takes the line; the
// system's wording of why it could not be moved is returned then, else nothing.
QString AppendHistoryLine(const QString& logPath, const QString& line);

// One line of the log as text, from its bytes without the line end.
QString DecodeHistoryLine(QByteArrayView bytes);

// Appends several lines in one write, so they too stay whole and together.
QString AppendHistoryLines(const QString& logPath, const QStringList& lines);

// Appends bytes to the log at path in one write, first moving a log that would grow past limit
// to oldPath; the platform half of AppendHistoryLine.
QString AppendWhole(const QString& path, const QByteArray& bytes, qint64 limit,
                    const QString& oldPath);

// Removes the log and the earlier log; a missing one is no error. Returns why one could not be
// removed (naming it), or empty.
QString RemoveHistoryLog(const QString& logPath);
