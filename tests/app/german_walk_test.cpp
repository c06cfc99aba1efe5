#include "app/main_window.h"
#include "app/translations.h"
#include "backup/backup_runner.h"
#include "backup/ui/versions_window.h"
#include "history/history_lines.h"
#include "history/ui/history_controller.h"
#include "scheduler/ui/status_frame.h"
#include "shell_ui/ui/tray_icon.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// Every text a person can read or hear on a window: captions, titles, labels, tips,
// accessible names, list rows and headers, menus.
class TextWalk {
public:
    void window(QWidget* root) {
        add(root->windowTitle());
        widget(root);
        for (QWidget* child : root->findChildren<QWidget*>()) {
            if (child->isVisibleTo(root) && !child->isWindow())
                widget(child);
        }
    }
    void menu(QMenu* menu) {
        for (QAction* action : menu->actions())
            add(action->text());
    }
    void add(QString text) {
        text.remove(u'&');
        if (!text.trimmed().isEmpty())
            texts.append(text);
    }

    QStringList texts;

private:
    void widget(QWidget* widget) {
        add(widget->toolTip());
        add(widget->accessibleName());
        add(widget->accessibleDescription());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        if (auto* frame = qobject_cast<StatusFrame*>(widget))
            add(frame->status());
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            add(box->title());
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            add(line->placeholderText());
        if (auto* bar = qobject_cast<QProgressBar*>(widget))
            add(bar->text());
        // The file dialog's rows and folder names are the disk's, not the program's words; the
        // history log's lines stay English.
        const bool dataRows = widget->window()->inherits("QFileDialog") ||
                              widget->objectName() == QLatin1String("HistoryLines");
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !dataRows) {
            for (int row = 0; row < combo->count(); ++row)
                add(combo->itemText(row));
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model())
            model(*view->model(), !dataRows);
    }
    void model(const QAbstractItemModel& model, bool withRows) {
        for (int column = 0; column < model.columnCount(); ++column)
            add(model.headerData(column, Qt::Horizontal).toString());
        for (int row = 0; withRows && row < model.rowCount(); ++row) {
            for (const int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole})
                add(model.index(row, 0).data(role).toString());
        }
    }
};

// The words of a text, in lower case; numbers and signs are not words.
QSet<QString> Words(const QString& text) {
    QSet<QString> words;
    QString word;
    for (const QChar c : text + u' ') {
        if (c.isLetter()) {
            word += c.toLower();
            continue;
        }
        if (word.size() >= 3)
            words.insert(word);
        word.clear();
    }
    return words;
}

// Answers every dialog that a click opens, after walking it: a question with No, a file or
// folder dialog with Cancel, the extension box with "txt" (so the folder dialog comes next).
class DialogWalker : public QObject {
public:
    explicit DialogWalker(TextWalk& walk)
        : m_walk(walk) {
        connect(&m_poll, &QTimer::timeout, this, &DialogWalker::answer);
        m_poll.start(20);
    }

    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        ++walked;
        m_walk.window(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* no = box->button(QMessageBox::No);
            (no ? no : box->button(QMessageBox::Ok))->click();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setTextValue(QStringLiteral("txt"));
            input->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    }

    int walked = 0;

private:
    TextWalk& m_walk;
    QTimer m_poll;
};

// The window after a run with a problem, and every dialog its buttons open, as a person sees
// them in the language installed now.
QStringList WalkTheWindow(const QString& folder) {
    TestEnvironment::resetSettings();
    const QString present = folder + "/ablage.txt";
    writeFile(present, "x");
    TestEnvironment::storeSettings({{"Files", present + ";" + folder + "/fehlt.txt;"},
                                    {"StartStopState", "Off"},
                                    {"Include Date", "Off"},
                                    {"Path", folder + "/"}});
    RecordingReporter reporter;
    MainWindow window(nullptr, &reporter); // the real dialogs
    window.setQuitOnClose(false);
    window.start();
    QFile::remove(window.testSeam().history.historyLogPath());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy finished(&window.testSeam().runner, &BackupRunner::finished);
    window.findChild<QPushButton*>("PushButton6")->click();
    EXPECT_TRUE(finished.wait(20000));

    TextWalk walk;
    walk.window(&window);
    walk.menu(window.testSeam().tray.contextMenu());
    walk.add(window.testSeam().tray.toolTip());

    // The list's context menu, and the versions window it opens on the file just backed up.
    auto* list = window.findChild<QAbstractItemView*>("ListView1");
    list->setCurrentIndex(list->model()->index(0, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu) {
        walk.menu(menu);
        menu->actions().constFirst()->trigger();
        menu->close();
    }
    if (auto* versions = window.findChild<VersionsWindow*>(); versions) {
        QSignalSpy listed(versions, &VersionsWindow::listed);
        EXPECT_TRUE(listed.wait(20000));
        walk.window(versions);
        versions->close();
    } else {
        ADD_FAILURE() << "no versions window from the list's context menu";
    }

    const auto click = [&](const char* button) {
        DialogWalker walker(walk);
        window.findChild<QPushButton*>(button)->click();
        // Messages do not wait for an answer: they are open now.
        for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
            if (box->isVisible()) {
                walk.window(box);
                box->close();
                ++walker.walked;
            }
        }
        EXPECT_GT(walker.walked, 0) << button;
    };
    click("PushButton7");  // the file dialog
    click("PushButton4");  // the extension box, then the folder dialog
    click("PushButton1");  // the folder dialog
    click("PushButton9");  // Clear List's question
    click("PushButton10"); // the samples' question
    click("PushButton11"); // Help
    window.findChild<QLineEdit*>("Text5")->clear();
    click("PushButton2"); // View This Folder without a folder
    window.findChild<QPushButton*>("PushButton3")->click();
    HistoryViewer* viewer = window.testSeam().history.viewer();
    EXPECT_NE(viewer, nullptr);
    if (viewer) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->lines().rowCount() == 2; }, 10000));
        walk.window(viewer);
    }
    click("PushButton12"); // Clear History Log's question
    window.testSeam().runner.waitForFinished(10000);
    EXPECT_TRUE(reporter.reports.isEmpty());
    return walk.texts;
}
} // namespace

// Every text of the window and its dialogs is German once the language is: none holds an
// English word that the same walk in English shows, but for the few that German shares.
TEST(GermanWalkTest, NoEnglishWordIsLeft) {
    const QLocale before;
    QTemporaryDir folder(TestEnvironment::root() + "/walk-XXXXXX");
    const QStringList english = WalkTheWindow(folder.path());

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(InstallTranslator(*qApp, QLocale()));
    const QStringList german = WalkTheWindow(folder.path());
    qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    QLocale::setDefault(before);

    // Names of files, folders and the program are no one's language; German writes these as
    // English does.
    QSet<QString> shared =
        Words(folder.path() + " " + QDir::homePath()) +
        QSet<QString>{"tallowick", "quennel", "ablage",   "fehlt",   "txt",     "zip",
                      "test",      "name",    "computer", "status",  "man",     "readme",
                      "usr",       "share",   "doc",      "gnu",     "general", "public",
                      "license",   "version", "minute",   "problem", "original"};
    QSet<QString> englishWords;
    for (const QString& text : english)
        englishWords += Words(text);
    englishWords -= shared;
    // The walk reached the dialogs: Qt's own texts are there in English, and German after.
    EXPECT_TRUE(englishWords.contains("look")) << english.join(" | ").toStdString();
    EXPECT_TRUE(german.contains("Suchen in:")) << german.join(" | ").toStdString();

    QStringList left;
    for (const QString& text : german) {
        const QSet<QString> found = Words(text) & englishWords;
        if (!found.isEmpty())
            left << QStringLiteral("%1 (%2)").arg(
                text, QStringList(found.begin(), found.end()).join(QStringLiteral(", ")));
    }
    EXPECT_TRUE(left.isEmpty()) << left.join("\n").toStdString();
}
