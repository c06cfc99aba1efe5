#pragma once

struct CommandLine;
class QTextStream;

// --versions FILE: one line per backup of FILE, newest content first, numbered from 1. Problems
// go to errors. Needs a QCoreApplication. Returns the exit status.
int ListVersions(const CommandLine& commandLine, QTextStream& out, QTextStream& errors);

// --restore FILE --version N [--to PATH | --over]: the version as --versions numbers it, written
// as a copy beside FILE, at PATH, or over FILE; prints the path written. Returns the exit status.
int RestoreVersion(const CommandLine& commandLine, QTextStream& out, QTextStream& errors);
