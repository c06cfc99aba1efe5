#pragma once

#include <QString>

#include <functional>

// The external archiver: 7za in the program's folder, else 7za, 7z or 7zz on PATH. Empty
// when none is found.
QString FindArchiver(const QString& programFolder);

struct ArchiverOutcome {
    enum class Result {
        Success,
        Warning, // the archive was made but lacks files
        Failure, // no usable archive; nothing may replace an earlier one
        Stopped, // ended on request
    };
    Result result = Result::Failure;
    QString reason; // the archiver's own words, or why it could not run
};

// Runs `archiver a <archivePath> @<listFile>` as a process of its own, never through a shell,
// with absolute paths only, so no file or folder name can become a switch. Waits for its end;
// stopRequested is asked now and then and, when true, ends the archiver.
ArchiverOutcome RunArchiver(const QString& archiver, const QString& archivePath,
                            const QString& listFile, const std::function<bool()>& stopRequested);
