/*
 * Checks how InstallTranslator and ShownReason divide languages: window texts and Qt's own buttons
 * follow the locale only when the program has a catalogue for it, while history lines and process
 * errors stay English. Tests install translators into qApp and may change the default locale. The
 * fixture undoes both after each test, so one test's language does not carry into the next.
 */
#include "app/main_window.h"
#include "app/translations.h"
#include "backup/backup_runner.h"
#include "backup/shown_reason.h"
#include "core/settings_store.h"
#include "history/ui/history_controller.h"
#include "scheduler/ui/status_frame.h"
#include "support/recording_reporter.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Takes out every translator InstallTranslator put in, and the default locale a test set.
class TranslationTest : public ::testing::Test {
protected:
    void TearDown() override {
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
        QLocale::setDefault(m_defaultLocale);
    }

private:
    // Built before the test body runs, so it holds the locale in force at the start, which
    // TearDown puts back.
    const QLocale m_defaultLocale;
};

QStringList Lines(const QByteArray& text) {
    // History lines end in CRLF; SkipEmptyParts drops the empty piece after the last terminator,
    // so two written lines give a list of two.
    return QString::fromUtf8(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

TEST_F(TranslationTest, TheTranslatorFollowsTheLanguage) {
    struct Case {
        QLocale locale;
        bool installed;
        const char* help; // the window's Help button in that language
        const char* yes;  // Qt's own Yes button
    };
    // installed is what InstallTranslator returns: true only where a program catalogue was loaded,
    // and only then does Qt's Yes follow the language too.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), true, "Hilfe", "&Ja"},
        // No catalogue of its own: German's, Qt's too.
        {QLocale(QLocale::German, QLocale::Austria), true, "Hilfe", "&Ja"},
        {QLocale(QLocale::English, QLocale::UnitedStates), false, "Help", "&Yes"},
        // Qt speaks French, but the program does not: one language in one window.
        {QLocale(QLocale::French, QLocale::France), false, "Help", "&Yes"},
        {QLocale::c(), false, "Help", "&Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(InstallTranslator(*qApp, c.locale), c.installed);
        EXPECT_EQ(QCoreApplication::translate("MainWindow", "Help"), c.help);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), c.yes);
        // A process's error reaches the history log, which stays English.
        EXPECT_EQ(QCoreApplication::translate("QProcess", "Error writing to process"),
                  "Error writing to process");
        // Removes this case's translators so the next case starts from untranslated English, as
        // TearDown would.
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }
}

// A German window shows German texts and writes English history lines.
TEST_F(TranslationTest, AGermanWindowWritesAnEnglishHistory) {
    // QLocale() below then yields this German default, which InstallTranslator receives.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(InstallTranslator(*qApp, QLocale()));

    TestEnvironment::resetSettings();
    QTemporaryDir folder;
    const QString present = folder.filePath("present.txt");
    const QString missing = folder.filePath("missing.txt");
    writeFile(present, "here");
    {
        SettingsStore store;
        store.write("StartStopState", "Off");
        store.write("Include Date", "Off");
        // One existing and one missing file in the semicolon-terminated list form, so the run ends
        // with exactly one problem.
        store.write("Files", present + ";" + missing + ";");
    }
    ScriptedDialogs dialogs;
    RecordingReporter reporter;
    MainWindow window(&dialogs, &reporter);
    window.setQuitOnClose(false);
    window.start();
    const QString log = window.testSeam().history.historyLogPath();
    // Removing any earlier log means the lines read later come only from this run.
    QFile::remove(log);

    const auto child = [&](const char* name) {
        QWidget* widget = window.findChild<QWidget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    };
    EXPECT_EQ(static_cast<QPushButton*>(child("PushButton6"))->text(), "Jetzt sichern (Test)");
    EXPECT_EQ(static_cast<QPushButton*>(child("PushButton4"))->text(),
              "Alle Dateien im Ordner hinzufügen");
    EXPECT_EQ(static_cast<QGroupBox*>(child("Frame3"))->title(), "Optionen");
    EXPECT_EQ(static_cast<QCheckBox*>(child("Check4"))->text(),
              "Dieses Programm bei der Anmeldung laden");
    static_cast<QPushButton*>(child("PushButton11"))->click();
    // The scripted dialogs record one message, whose text carries the German license label.
    ASSERT_EQ(dialogs.ofKind("message").size(), 1);
    EXPECT_TRUE(dialogs.ofKind("message")[0].text.contains("Lizenz: "));

    QSignalSpy finished(&window.testSeam().runner, &BackupRunner::finished);
    static_cast<QPushButton*>(child("PushButton6"))->click();
    // Waits up to 20 seconds for the backup run to signal that it finished.
    ASSERT_TRUE(finished.wait(20000));
    const QString status = static_cast<StatusFrame*>(child("Frame1"))->status();
    // The status is German, while the log lines read below for the same run are English.
    EXPECT_TRUE(status.startsWith("Automatische Sicherung am ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith("mit 1 Problem(en) beendet – siehe Verlaufsprotokoll"))
        << status.toStdString();

    const QStringList history = Lines(readFile(log));
    // One line per stored file: the present one saved, the missing one with its English reason.
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].startsWith("present.txt was backup saved at "))
        << history[0].toStdString();
    EXPECT_TRUE(history[1].startsWith("missing.txt was not backed up at "))
        << history[1].toStdString();
    EXPECT_TRUE(history[1].endsWith(": source file not found")) << history[1].toStdString();
    EXPECT_TRUE(reporter.reports.isEmpty());
}

// A run's reasons stay English for the history log and are shown in the person's language;
// the names and the system's words inside them stay as they are.
TEST_F(TranslationTest, AReasonIsShownInThePersonsLanguage) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(InstallTranslator(*qApp, QLocale()));
    struct Case {
        QString reason;
        QString shown;
    };
    // The %2 inside a path is kept literally, the system's text after a colon is left
    // untranslated, and a sentence with extra words matches no known reason, so it comes back
    // unchanged.
    const Case cases[] = {
        {"source file not found", "Quelldatei nicht gefunden"},
        {"the archiver ended with code 2", "das Packprogramm endete mit Code 2"},
        {"the folder /a %2 b/ could not be created",
         "der Ordner /a %2 b/ konnte nicht angelegt werden"},
        {"the new archive was not usable: it is not a readable zip archive",
         "das neue Archiv war nicht verwendbar: es ist kein lesbares Zip-Archiv"},
        {"the archiver could not be started: No such file or directory",
         "das Packprogramm konnte nicht gestartet werden: No such file or directory"},
        {"Permission denied", "Permission denied"}, // the system's own words
        {"source file not found, or so", "source file not found, or so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownReason(c.reason), c.shown);
}
