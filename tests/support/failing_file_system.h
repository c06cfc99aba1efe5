#pragma once

#include <QString>

#include <cerrno>

// Makes file-system calls fail on purpose, to see what a failure at each point of a run does.
// An executable that links failing_file_system.cpp stands in for the C library's file
// functions (open, read, write, close, rename, link, unlink, stat, fsync, copy_file_range, ...);
// they pass every call through until armed.
namespace FailingFileSystem {
enum class Kind {
    Once,       // only the chosen call fails
    FromThenOn, // the chosen call and every later one fail
};

// From now on, on the calling thread only, the nth file-system call (1-based) fails with error
// (ENOSPC for a full disk). Processes started meanwhile (the archiver) are never failed.
void arm(int nth, Kind kind, int error = EIO);

struct Outcome {
    int calls = 0;       // file-system calls made while armed
    int failed = 0;      // how many of them were failed
    QString firstFailed; // the function whose call failed first
};
// Stops failing and says what happened while armed.
Outcome disarm();
} // namespace FailingFileSystem
