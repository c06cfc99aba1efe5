/*
 * Tests the controls that limit how many stamped backup copies are kept, by count or by age, on a
 * real main window. SetUp plants stamped copies of two listed source files, and one plain copy, in
 * a temporary backup folder, then stores settings that point at them. start builds the window with
 * scripted dialogs, a recording reporter and a scheduler whose clock reads m_now, so runs come
 * only from the test's tick calls. settle makes a change through the controls, waits for
 * CopyLimitChoices to emit choiceSettled, and returns the questions shown meanwhile. The first
 * test checks which limits ask before being stored; the second runs the schedule eight times and
 * checks which copies are left.
 */
#include "app/copy_limit_choices.h"
#include "app/main_window.h"
#include "backup/backup_runner.h"
#include "backup/naming.h"
#include "core/settings_store.h"
#include "scheduler/scheduler.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The window is built only in start, so a test can plant more copies or add stored keys first.
// Members are destroyed in reverse order, so the window goes before the dialogs and reporter it
// was given.
class CopyLimitChoicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every path below lies inside m_root, so a folder that could not be made stops the test
        // here.
        ASSERT_TRUE(m_root.isValid());
        // Clears keys left by earlier tests before this test's keys are stored.
        TestEnvironment::resetSettings();
        const QString a = source("a.txt");
        const QString b = source("b.txt");
        // Five stamped copies of a, two of b, and the plain copy of a, which is never deleted.
        for (int hoursAgo = 1; hoursAgo <= 5; ++hoursAgo)
            plant("a.txt", hoursAgo);
        for (int hoursAgo = 1; hoursAgo <= 2; ++hoursAgo)
            plant("b.txt", hoursAgo);
        // With the planted copies this makes eight files: five of a, two of b and this one. The
        // first test checks that count after all its choices.
        writeFile(backups() + "/a.txt Backup.txt", "plain");
        // StartStopState Off keeps auto backup off unless a test passes On to start. Files ends
        // each path with a semicolon.
        TestEnvironment::storeSettings({{"Files", a + ";" + b + ";"},
                                        {"WhereOption", "1"},
                                        {"Path", backups()},
                                        {"Backup Option", "1"},
                                        {"Include Date", "On"},
                                        {"StartStopState", "Off"}});
    }
    // Starts the window on the stored settings and these; the schedule's clock is the test's.
    void start(const QList<QPair<QString, QString>>& stored = {}) {
        // These are stored after SetUp's keys, so a pair given here replaces the same key.
        TestEnvironment::storeSettings(stored);
        window = std::make_unique<MainWindow>(&dialogs, &reporter);
        window->setQuitOnClose(false);
        Scheduler& scheduler = window->testSeam().scheduler;
        // The clock is set before start, so the schedule never reads the real clock; a test moves
        // time only by changing m_now.
        scheduler.testSeam().clock = [this] { return m_now; };
        window->start();
        // With the display timer stopped, ticks come only from explicit tick calls.
        scheduler.testSeam().displayTimer.stop();
        choices = window->findChild<CopyLimitChoices*>();
        ASSERT_NE(choices, nullptr);
    }
    // Otherwise a run still writing copies would go on while the window and the temporary folder
    // are destroyed.
    void TearDown() override {
        if (window)
            window->testSeam().runner.waitForFinished(10000);
    }

    QString backups() const { return m_root.filePath("backups"); }
    QString source(const QString& name) {
        const QString path = m_root.filePath("files/" + name);
        // Each source file holds its own name, so the sources have distinct contents.
        writeFile(path, name.toUtf8());
        return path;
    }
    void plant(const QString& name, int hoursAgo) {
        // The English locale keeps the stamp's words the same on any machine. The contents "old"
        // tell planted copies from those that runs make.
        writeFile(backups() + "/" +
                      BackupFileName(name, true, StampForm::DateAndTime,
                                     QDateTime::currentDateTime().addSecs(-3600 * hoursAgo),
                                     QLocale(QLocale::English)),
                  "old");
    }

    template <typename T> T* child(const char* name) const {
        T* widget = window->findChild<T*>(QLatin1String(name));
        // EXPECT is used rather than ASSERT: a missing widget fails the test with its name, and
        // null is returned.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // "<missing>" tells an absent key from one stored as an empty string.
    QString stored(const QString& key) const { return SettingsStore().read(key, "<missing>"); }
    qsizetype backupCount() const { return QDir(backups()).entryList(QDir::Files).size(); }

    // Makes a change through the controls and lets the count end: what was asked, if anything.
    QStringList settle(const std::function<void()>& change) {
        // Dialogs already shown are skipped, so only this change's questions come back.
        const qsizetype shown = dialogs.shown.size();
        // The spy is made before the change because a choice that needs no count may settle inside
        // change() itself. In that case settled is already non-empty and nothing is waited for.
        QSignalSpy settled(choices, &CopyLimitChoices::choiceSettled);
        change();
        if (settled.isEmpty()) {
            EXPECT_TRUE(settled.wait(20000));
        }
        QStringList asked;
        for (qsizetype i = shown; i < dialogs.shown.size(); ++i)
            asked.append(dialogs.shown.at(i).text);
        return asked;
    }

    QTemporaryDir m_root;
    // This is the time the scheduler reads. The second test adds 5000 before each tick.
    qint64 m_now = 1000000;
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    std::unique_ptr<MainWindow> window;
    // Set by start; null until then.
    CopyLimitChoices* choices = nullptr;
};

// %1 is the number of copies to delete and %2 the number of files they belong to. For a limit of 3
// with the planted copies, a loses two of its five and b keeps both, giving arg(2).arg(1).
const QString kAsked = "The next backup deletes %1 of the backup copies there are now, of %2 "
                       "file(s), to keep within this limit. The newest copy of each file is "
                       "always kept.\n\nSet this limit?";
} // namespace

// A limit that deletes copies there are now is stored only after a yes; one that deletes none,
// or no limit, is stored at once. The count never holds up the window.
TEST_F(CopyLimitChoicesTest, AChoiceThatDeletesCopiesIsStoredOnlyAfterAYes) {
    start();
    auto* copiesSwitch = child<QCheckBox>("keepCopiesSwitch");
    auto* copies = child<QSpinBox>("keepCopiesCount");
    auto* daysSwitch = child<QCheckBox>("keepDaysSwitch");
    auto* days = child<QSpinBox>("keepDaysCount");
    auto* note = child<QLabel>("copyLimitsNote");
    EXPECT_EQ(note->text(), "Backup copies are never deleted.");
    EXPECT_FALSE(copies->isEnabled());
    EXPECT_EQ(copies->maximum(), 9999);
    EXPECT_EQ(days->maximum(), 3650);

    // The count is set while its switch is off, so turning the switch on stores 5 at once. a has
    // exactly five stamped copies, so nothing would be deleted and no question comes.
    copies->setValue(5);
    EXPECT_TRUE(settle([&] { copiesSwitch->setChecked(true); }).isEmpty());
    EXPECT_EQ(stored("KeepCopies"), "5");
    EXPECT_EQ(note->text(), "The newest copy of each file is always kept.");

    // shownCopies is the count box's value after the step. After a no it returns to the limit
    // still stored.
    struct Step {
        const char* name;
        std::function<void()> change;
        QStringList asked;
        bool yes;
        QString keepCopies;
        int shownCopies;
    };
    const std::vector<Step> steps = {
        {"no: the choice before stays",
         [&] { copies->setValue(3); },
         {kAsked.arg(2).arg(1)},
         false,
         "5",
         5},
        {"yes", [&] { copies->setValue(3); }, {kAsked.arg(2).arg(1)}, true, "3", 3},
        {"counted as shown when the count ends",
         [&] {
             copies->setValue(2);
             EXPECT_TRUE(choices->isCounting()); // the window goes on meanwhile
             EXPECT_TRUE(dialogs.shown.isEmpty() || dialogs.shown.last().text != kAsked.arg(4));
             // This change comes while the count for 2 is still running. Only the question for 1
             // appears: a's four extra copies and b's one, five copies of two files.
             copies->setValue(1);
         },
         {kAsked.arg(5).arg(2)},
         true,
         "1",
         1},
        {"a looser limit deletes nothing", [&] { copies->setValue(50); }, {}, false, "50", 50},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A step that asks nothing leaves its queued answer unused. Clearing first keeps that
        // answer from replying to a later step's question.
        dialogs.yesNoAnswers.clear();
        dialogs.yesNoAnswers.enqueue(step.yes);
        EXPECT_EQ(settle(step.change), step.asked);
        EXPECT_EQ(stored("KeepCopies"), step.keepCopies);
        EXPECT_EQ(copies->value(), step.shownCopies);
        EXPECT_TRUE(copiesSwitch->isChecked());
    }
    // Eight is SetUp's five, two and one: choosing limits only counts copies.
    EXPECT_EQ(backupCount(), 8); // nothing is deleted before a run

    // The default age limit is stored at once without a question, since the planted copies are at
    // most five hours old.
    EXPECT_TRUE(settle([&] { daysSwitch->setChecked(true); }).isEmpty());
    EXPECT_EQ(stored("KeepDays"), "30");
    EXPECT_TRUE(settle([&] {
                    copiesSwitch->setChecked(false);
                    daysSwitch->setChecked(false);
                }).isEmpty());
    // Turning a switch off stores 0 for its limit, and no question is asked.
    EXPECT_EQ(stored("KeepCopies"), "0");
    EXPECT_EQ(stored("KeepDays"), "0");
    EXPECT_EQ(note->text(), "Backup copies are never deleted.");

    // Only stamped copies are ever deleted.
    child<QCheckBox>("Check6")->setChecked(false);
    // Check6 is the switch that writes Include Date; with stamps off, the whole limits group is
    // disabled.
    EXPECT_FALSE(child<QWidget>("copyLimits")->isEnabled());
    // No failure was reported during any of the choices.
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// The five-second row with at most three copies, the file changed before each run: after eight
// runs its three newest copies are left; the plain copy, the other listed file's copies and an
// unlisted file's copies stay as they were.
TEST_F(CopyLimitChoicesTest, EightRunsOfTheFiveSecondRowLeaveThreeCopies) {
    // c.txt is not in the stored Files list, so these five copies belong to an unlisted file.
    for (int hoursAgo = 1; hoursAgo <= 5; ++hoursAgo)
        plant("c.txt", hoursAgo);
    // There are thirteen files: a's five, b's two, c's five and the plain copy of a.
    const QStringList before = QDir(backups()).entryList(QDir::Files);
    // OftenIndex 1 is the five-second row, and StartStopState On lets the schedule run.
    start({{"OftenIndex", "1"}, {"StartStopState", "On"}});
    auto* copies = child<QSpinBox>("keepCopiesCount");

    // At most ten: the five copies there are stay, and nobody is asked.
    EXPECT_TRUE(settle([&] { child<QCheckBox>("keepCopiesSwitch")->click(); }).isEmpty());
    EXPECT_EQ(stored("KeepCopies"), "10");
    dialogs.yesNoAnswers.enqueue(true);
    EXPECT_EQ(settle([&] {
                  // Ctrl+A selects the box's text so that "3" replaces it, and Enter commits the
                  // value. The question counts only a's two extra copies; c is not listed, so its
                  // copies are not counted.
                  QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
                  QTest::keyClicks(copies, "3");
                  QTest::keyClick(copies, Qt::Key_Enter);
              }),
              QStringList{kAsked.arg(2).arg(1)});
    EXPECT_EQ(stored("KeepCopies"), "3");
    EXPECT_EQ(QDir(backups()).entryList(QDir::Files), before); // deleted by runs only

    BackupRunner& runner = window->testSeam().runner;
    const QString a = m_root.filePath("files/a.txt");
    const auto second = [] { return QDateTime::currentSecsSinceEpoch(); };
    for (int run = 1; run <= 8; ++run) {
        SCOPED_TRACE(run);
        // Runs of the row are seconds apart, so their copies' stamps are too.
        const qint64 last = second();
        // Waits for the wall clock's second to change, so no two runs can give the same stamp.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second() != last; }));
        // Each run writes different contents, from "version 1." up to "version 8........", so
        // every run finds a changed and copies it.
        writeFile(a, "version " + QByteArray::number(run) + QByteArray(run, '.'));
        // The spy is made before the tick so that a fast finish is not missed.
        QSignalSpy finished(&runner, &BackupRunner::finished);
        // Advances the schedule's clock by one five-second step, so the next tick finds the row
        // due.
        m_now += 5000;
        window->testSeam().scheduler.tick();
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(finished.first().first().value<RunSummary>().verdict, RunVerdict::Ok);
    }

    QStringList left = QDir(backups()).entryList(QDir::Files);
    QStringList contents;
    // The lookahead leaves out "a.txt Backup.txt", so only a's stamped copies are read.
    for (const QString& name : left.filter(QRegularExpression("^a\\.txt (?!Backup\\.txt$)")))
        contents.append(QString::fromUtf8(readFile(backups() + "/" + name)));
    contents.sort();
    // With a limit of 3, only a's three newest copies are kept after each run. By the end, the
    // five planted copies and those of runs one to five are gone, leaving runs six to eight.
    EXPECT_EQ(contents, QStringList({"version 6......", "version 7.......", "version 8........"}));
    for (const QString& name : before) {
        // a's stamped copies from before are all gone; every other file is still there. The plain
        // copy also starts with "a.txt " and so is checked on its own below.
        if (!name.startsWith("a.txt ")) {
            EXPECT_TRUE(left.contains(name)) << name.toStdString();
        }
    }
    EXPECT_TRUE(left.contains("a.txt Backup.txt"));
    // b is not written to in the loop, so its three copies stay within the limit of 3.
    EXPECT_EQ(left.filter(QRegularExpression("^b\\.txt ")).size(), 3); // and its first run's copy
    EXPECT_TRUE(reporter.reports.isEmpty());
}
