// Runs one backup over the files named in a list file, the way the program does, for
// bench/run.sh to time against reference tools. Prints the run's own time in seconds: the
// program is running already when a backup starts, so this program's start-up and exit are not
// part of it.
//
//   tallowick_bench perfile     <list file> <destination folder> <temporary folder>
//   tallowick_bench perfile-new <list file> <destination folder> <temporary folder>
//   tallowick_bench zip         <list file> <destination folder> <temporary folder>
//
// perfile-new makes a new stamped name each run ("Create new file on backup"); each run is a
// new process, as after a restart, so nothing of the last run is remembered.
#include "backup/save_all.h"
#include "core/history_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {
class QuietObserver : public RunObserver {
public:
    void failure(const FailureReport& report) override {
        std::fprintf(stderr, "step %d: %s\n", report.step, qPrintable(report.description));
    }
};

QStringList readEntries(const QString& listFile) {
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            entries.append(QString::fromUtf8(line)); // what QFile::decodeName gives here
    return entries;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QStringList modes = {"perfile", "perfile-new", "zip"};
    if (arguments.size() != 5 || !modes.contains(arguments[1])) {
        std::fprintf(stderr,
                     "usage: tallowick_bench perfile|perfile-new|zip LIST DESTINATION TEMP\n");
        return 2;
    }
    BackupOptions options;
    options.entries = readEntries(arguments[2]);
    options.zipMode = arguments[1] == "zip";
    if (arguments[1] == "perfile-new") {
        options.stamp = true;
        options.stampForm = StampForm::DateAndTime;
    }
    options.destination = DestinationChoice::FixedFolder;
    options.destinationFolder = arguments[3] + "/";
    options.temporaryFolder = arguments[4];
    options.historyLogPath = FormHistoryLogPath(options.temporaryFolder);
    QuietObserver observer;
    QElapsedTimer timer;
    timer.start();
    const RunSummary summary = SaveAll(options, observer);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (summary.verdict != RunVerdict::Ok || summary.entries == 0) {
        std::fprintf(stderr, "%s\n", qPrintable(summary.status));
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}
