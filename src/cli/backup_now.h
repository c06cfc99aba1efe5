#pragma once

class QTextStream;

// One backup run from the stored settings and list, without a window, as the window's
// "Backup Now" makes it: the same backups and history lines. A line per problem and a closing
// summary go to out, a setting that cannot be used to errors. Needs a QCoreApplication.
// Returns the exit status of the command line.
int BackupNow(QTextStream& out, QTextStream& errors);
