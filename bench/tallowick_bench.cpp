// Runs one backup over the files named in a list file, the way the program does, for
// bench/run.sh to time against reference tools. Prints the run's own time in seconds: the
// program is running already when a backup starts, so this program's start-up and exit are not
// part of it.
//
//   tallowick_bench perfile     <list file> <destination folder> <temporary folder>
//   tallowick_bench perfile-new <list file> <destination folder> <temporary folder>
//   tallowick_bench zip         <list file> <destination folder> <temporary folder>
//   tallowick_bench limits      <list file> <folder> <temporary folder> <keep> <rounds> <every>
//
// perfile-new makes a new stamped name each run ("Create new file on backup"); each run is a
// new process, as after a restart, so nothing of the last run is remembered.
//
// "limits" is a running program's steady state in "Create new file on backup" mode: two sides,
// one keeping at most <keep> copies of each file and one without a limit, each in a folder of
// its own under <folder> that first gets <keep> copies of every file; then in each of <rounds>
// rounds every <every>th source changes and each side runs once, the order alternating. Prints
// a line per round and then "LIMIT_MEDIAN NO_LIMIT_MEDIAN FIRST_COPIES LAST_COPIES FIRST_KIB
// LAST_KIB": the runs' median times in seconds and the limited folder after the first and the
// last round.
#include "backup/run_memory.h"
#include "backup/save_all.h"
#include "core/history_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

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
// Gives each of sources a modification time of its own, whole seconds after the last one given.
bool touch(const QStringList& sources, QDateTime& last) {
    last = last.addSecs(2);
    for (const QString& source : sources) {
        QFile file(source);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(last, QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

// The number of files in folder and the KiB they take on the disk.
std::pair<qint64, qint64> diskUse(const QString& folder) {
    qint64 files = 0;
    qint64 kib = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder + "/" + name).constData(), &info) == 0) {
            ++files;
            kib += info.st_blocks / 2;
        }
    }
    return {files, kib};
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int limits(const QStringList& arguments) {
    const QStringList entries = readEntries(arguments[2]);
    const int keep = arguments[5].toInt();
    const int rounds = arguments[6].toInt();
    const int every = arguments[7].toInt();
    if (entries.isEmpty() || keep < 1 || rounds < 1 || every < 1) {
        std::fprintf(stderr, "limits: bad arguments\n");
        return 2;
    }
    QStringList changing;
    for (qsizetype i = every - 1; i < entries.size(); i += every)
        changing.append(entries[i]);

    struct Side {
        const char* name;
        BackupOptions options;
        RunMemory memory;
        QList<double> seconds;
    };
    Side sides[2] = {{"limit", {}, {}, {}}, {"none", {}, {}, {}}};
    // Stamps a minute apart, one minute per round, as a long-running program makes them.
    QDateTime stampTime = QDateTime::currentDateTime().addDays(-1);
    for (Side& side : sides) {
        BackupOptions& o = side.options;
        o.entries = entries;
        o.destination = DestinationChoice::FixedFolder;
        o.destinationFolder = arguments[3] + "/" + side.name + "/";
        o.temporaryFolder = arguments[4];
        o.historyLogPath = FormHistoryLogPath(o.temporaryFolder);
        o.stamp = true;
        o.stampForm = StampForm::DateAndTime;
        o.limits.copies = &side == &sides[0] ? keep : 0;
        o.memory = &side.memory;
        o.clock = [&stampTime] { return stampTime; };
        QDir().mkpath(o.destinationFolder);
    }
    QuietObserver observer;
    QDateTime touched = QDateTime::currentDateTime().addDays(-30);
    const auto runBoth = [&](bool timed, bool limitFirst) {
        for (int i = 0; i < 2; ++i) {
            Side& side = sides[limitFirst ? i : 1 - i];
            QElapsedTimer timer;
            timer.start();
            const RunSummary summary = SaveAll(side.options, observer);
            if (timed)
                side.seconds.append(double(timer.nsecsElapsed()) / 1e9);
            if (summary.problems > 0) {
                std::fprintf(stderr, "%s\n", qPrintable(summary.status));
                return false;
            }
        }
        return true;
    };
    const auto settle = [] {
        ::sync();
        QThread::sleep(1);
    };
    // keep copies of every file on both sides, and a run that finds everything settled.
    for (int k = 0; k <= keep; ++k) {
        if (k < keep && !touch(entries, touched))
            return 1;
        stampTime = stampTime.addSecs(60);
        if (!runBoth(false, true))
            return 1;
    }
    std::pair<qint64, qint64> first;
    std::pair<qint64, qint64> last;
    for (int round = 1; round <= rounds; ++round) {
        if (!touch(changing, touched))
            return 1;
        settle();
        stampTime = stampTime.addSecs(60);
        if (!runBoth(true, round % 2 == 1))
            return 1;
        last = diskUse(sides[0].options.destinationFolder);
        if (round == 1)
            first = last;
        std::printf("round %d: limit %.6f s, no limit %.6f s, %lld files, %lld KiB\n", round,
                    sides[0].seconds.last(), sides[1].seconds.last(),
                    static_cast<long long>(last.first), static_cast<long long>(last.second));
    }
    std::printf("%.6f %.6f %lld %lld %lld %lld\n", median(sides[0].seconds),
                median(sides[1].seconds), static_cast<long long>(first.first),
                static_cast<long long>(last.first), static_cast<long long>(first.second),
                static_cast<long long>(last.second));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 8 && arguments[1] == "limits")
        return limits(arguments);
    const QStringList modes = {"perfile", "perfile-new", "zip"};
    if (arguments.size() != 5 || !modes.contains(arguments[1])) {
        std::fprintf(stderr,
                     "usage: tallowick_bench perfile|perfile-new|zip LIST DESTINATION TEMP\n"
                     "       tallowick_bench limits LIST FOLDER TEMP KEEP ROUNDS EVERY\n");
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
