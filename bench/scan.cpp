// Adds a made folder tree through the "Add All File(s) In Folder" command, with the list view
// on screen, and compares the time with `find DIR -type f` on the same tree. A timer on the UI
// thread measures how late its ticks come while the rows land.

#include "backup_list/backup_list_model.h"
#include "backup_list/ui/backup_list_controller.h"
#include "backup_list/ui/backup_list_view.h"
#include "core/busy_state.h"
#include "core/dialogs.h"
#include "core/failure_report.h"
#include "core/platform.h"
#include "core/settings_store.h"
#include "core/window_services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {
// The tree has one root, 15 top folders, 10 second folders under each and 9 third folders under
// each of those, so 1 + 15 + 150 + 1350 = 1516 folders of 20 files each, 30320 files in all.
constexpr int kTopFolders = 15;
constexpr int kSecondFolders = 10;
constexpr int kThirdFolders = 9;
constexpr int kFilesPerFolder = 20;
// Each figure printed is the median of this many runs; with 9 runs that is the fifth smallest.
constexpr int kRuns = 9;
// The probe's interval; any delay past it between two ticks counts as lateness.
constexpr int kProbeMilliseconds = 5;

// Wall time and the processor time of this process (or of its finished children).
class Stopwatch {
public:
    // RUSAGE_SELF measures this process; RUSAGE_CHILDREN counts only children that have finished
    // and been waited for, so the reading is taken after the child ends.
    explicit Stopwatch(int who = RUSAGE_SELF)
        : m_who(who) {}
    void start() {
        m_wall.start();
        // The processor time read here is the baseline that cpuElapsed subtracts, so earlier work
        // of the process (or of earlier children) is left out.
        m_cpu = cpuSeconds();
    }
    double wallSeconds() const { return m_wall.nsecsElapsed() / 1e9; }
    double cpuElapsed() const { return cpuSeconds() - m_cpu; }

private:
    double cpuSeconds() const {
        rusage usage{};
        getrusage(m_who, &usage);
        const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

    int m_who;
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// Answers at once; the clock starts when the folder is chosen, as the person's wait does.
class AnsweringDialogs : public Dialogs {
public:
    AnsweringDialogs(QString folder, Stopwatch& clock)
        : m_folder(std::move(folder))
        , m_clock(clock) {}
    // Messages go to stderr so that stdout carries only the results.
    void showMessage(const QString& text, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void showWarning(const QString& text, const QString& caption) override {
        showMessage(text, caption);
    }
    // Every question gets a fixed answer at once, so a run never waits for a person.
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString askText(const QString&, const QString&, const QString&) override { return "*"; }
    QStringList chooseFiles(const QString&, const QString&) override { return {}; }
    // Starting the shared clock here means the measured time covers everything the command does
    // once it has the folder.
    QString chooseFolder(const QString&, const QString&) override {
        m_clock.start();
        return m_folder;
    }
    void openInDesktop(const QString&, const QString&) override {}
    void showInFolder(const QString&, const QString&) override {}
    bool openAddress(const QString&) override { return false; }

private:
    QString m_folder;
    // A reference to the stopwatch in main, which is declared before this object and so outlives
    // it.
    Stopwatch& m_clock;
};

class PrintingReporter : public FailureReporter {
public:
    void report(const FailureReport& failure) override {
        std::fprintf(stderr, "failure: %s\n", qPrintable(failure.message({})));
    }
};

struct Tree {
    int folders = 0;
    int files = 0;
};

// Makes the folder and its missing parents, then 20 one-byte files whose extensions cycle through
// the five: i = 7 gives file07.doc. Each file is counted whether or not it could be written, so
// tree.files is the row count main expects.
void addFiles(const QString& folder, Tree& tree) {
    QDir().mkpath(folder);
    ++tree.folders;
    static const char* const kExtensions[] = {"txt", "doc", "csv", "jpg", "dat"};
    for (int i = 0; i < kFilesPerFolder; ++i) {
        QFile file(QStringLiteral("%1/file%2.%3")
                       .arg(folder)
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(kExtensions[i % 5]));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        ++tree.files;
    }
}

// Depth first: the root's files, then each top folder, its second folders and their third folders.
Tree makeTree(const QString& root) {
    Tree tree;
    addFiles(root, tree);
    for (int a = 0; a < kTopFolders; ++a) {
        const QString top = QStringLiteral("%1/top%2").arg(root).arg(a);
        addFiles(top, tree);
        for (int b = 0; b < kSecondFolders; ++b) {
            const QString second = QStringLiteral("%1/second%2").arg(top).arg(b);
            addFiles(second, tree);
            for (int c = 0; c < kThirdFolders; ++c)
                addFiles(QStringLiteral("%1/third%2").arg(second).arg(c), tree);
        }
    }
    return tree;
}

// Works on a sorted copy and takes the middle element; with kRuns = 9 that is index 4.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Times {
    double wall;
    double cpu;
};

// Output goes to the null device so that reading a pipe costs nothing; the child's processor time
// is read only after waitForFinished has reaped it.
Times timeFind(const QString& root) {
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    Stopwatch clock(RUSAGE_CHILDREN);
    clock.start();
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    return {clock.wallSeconds(), clock.cpuElapsed()};
}
} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // XDG_CONFIG_HOME is pointed at a temporary folder before any settings object is made, so the
    // settings the command saves stay out of the user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));

    const QString root = home.path() + QStringLiteral("/tree");
    const Tree tree = makeTree(root);

    BackupListView view;
    view.resize(520, 360);
    view.show();
    // The buttons are never shown; only addFolder is clicked, and the other four are there because
    // the controller takes all five.
    QPushButton addFiles, addFolder, clearList, loadSamples;
    BackupListModel list;
    SettingsStore settings;
    Stopwatch clock;
    AnsweringDialogs dialogs(root, clock);
    PrintingReporter reporter;
    BusyState busy;
    BackupListController controller({&view, &addFiles, &addFolder, &clearList, &loadSamples}, list,
                                    {settings, dialogs, reporter, busy, ProgramFolder()});

    // Each tick restarts sinceTick and keeps the largest gap past 5 ms: a tick 45 ms after the
    // last one records 40.
    QElapsedTimer sinceTick;
    qint64 worstLateness = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kProbeMilliseconds);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstLateness = std::max(worstLateness, sinceTick.restart() - kProbeMilliseconds);
    });

    // A first find, untimed, so both sides read the tree from a warm cache.
    timeFind(root); // both read the tree from a warm cache
    std::vector<double> ourWall, ourCpu, findWall, findCpu;
    for (int run = 0; run < kRuns; ++run) {
        // Emptied so that each run adds every file again and the row check below holds.
        list.clear();
        QEventLoop waiting;
        // The loop is made anew each run; its connection goes when it is destroyed at the end of
        // the pass.
        QObject::connect(&controller, &BackupListController::scanFinished, &waiting,
                         &QEventLoop::quit);
        // The click runs the command; chooseFolder starts the clock inside it.
        addFolder.click();
        // The rows land from here on; the command's own start (the settings it saves) is over.
        sinceTick.start();
        probe.start();
        waiting.exec();
        // Read as soon as scanFinished ends the loop, before the check and the find run.
        ourWall.push_back(clock.wallSeconds());
        ourCpu.push_back(clock.cpuElapsed());
        probe.stop();
        // A run that missed or doubled rows ends the program with 1 before any result is printed.
        if (list.count() != tree.files) {
            std::fprintf(stderr, "expected %d rows, the list holds %d\n", tree.files, list.count());
            return 1;
        }
        const Times find = timeFind(root);
        findWall.push_back(find.wall);
        findCpu.push_back(find.cpu);
    }
    std::printf("folder scan: %d files in %d folders, median of %d runs\n", tree.files,
                tree.folders, kRuns);
    std::printf("  wall  ours %.3f s   find -type f %.3f s   ratio %.2f\n", median(ourWall),
                median(findWall), median(ourWall) / median(findWall));
    std::printf("  cpu   ours %.3f s   find -type f %.3f s   ratio %.2f\n", median(ourCpu),
                median(findCpu), median(ourCpu) / median(findCpu));
    std::printf("  worst UI-thread lateness while the rows land: %lld ms\n",
                static_cast<long long>(worstLateness));
    return 0;
}
