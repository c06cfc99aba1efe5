#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The history log: a plain-text file in the temporary folder with one line per backup result.

// temporaryFolder + "/Tallowick.txt"; empty when there is no temporary folder.
QString FormHistoryLogPath(const QString& temporaryFolder);

// Appends line and CR LF to the log at logPath (UTF-8 on POSIX), creating it when missing. The
// line goes out in one write in append mode, so lines of two running copies never interleave.
// Control characters in line are written escaped ("\n", "\r", "\x1b"), so a file name cannot
// split a line. Throws Failure with the system's wording.
void AppendHistoryLine(const QString& logPath, const QString& line);

// Appends several lines in one write, so they too stay whole and together.
void AppendHistoryLines(const QString& logPath, const QStringList& lines);

// line with its control characters escaped, and CR LF after it, in the log's encoding.
QByteArray HistoryLineBytes(const QString& line);

// Appends bytes to the file at path in one write; the platform half of AppendHistoryLine.
void AppendWhole(const QString& path, const QByteArray& bytes);
