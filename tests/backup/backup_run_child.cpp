// Copies one file as a per-file run and, in the middle of the copy, says "copying" and
// waits for stdin to close, so a test can kill it there. With "zip" first, makes a zip run over
// the files named after the folders, for a test that kills it while its archiver works.
#include "backup/save_all.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
class PausingObserver : public RunObserver {
public:
    void progress(int, int, const QString&, qint64 bytesDone) override {
        if (bytesDone == 0)
            return;
        std::puts("copying");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    void failure(const FailureReport&) override {}
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() > 5 && arguments[1] == "zip") {
        BackupOptions options;
        options.zipMode = true;
        options.destination = DestinationChoice::FixedFolder;
        options.destinationFolder = arguments[2];
        options.temporaryFolder = arguments[3];
        options.programFolder = arguments[4];
        options.historyLogPath = arguments[5];
        options.entries = arguments.mid(6);
        PausingObserver observer;
        SaveAll(options, observer);
        return 0;
    }
    if (arguments.size() != 4)
        return 2;
    BackupOptions options;
    options.entries = {arguments[1]};
    options.destination = DestinationChoice::FixedFolder;
    options.destinationFolder = arguments[2];
    options.historyLogPath = arguments[3];
    PausingObserver observer;
    SaveAll(options, observer);
    return 0;
}
