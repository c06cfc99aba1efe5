/*
 * Connects the browse, view folder and help buttons to slots, each of which runs its steps under a
 * StepGuard with its own FailureLocation. It also offers two look adjustments: a style sheet read
 * from beside the program, and a picture used as the pointer over push buttons. A browsed folder
 * is stored in SettingsStore under one key and becomes the next browse's starting folder. The path
 * also goes into text5, which view folder opens.
 */
#include "chrome_controller.h"

#include "backup/naming.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/file_helpers.h"
#include "core/product_name.h"
#include "core/settings_store.h"
#include "core/step_guard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

ChromeController::ChromeController(const Controls& controls, SettingsStore& settings,
                                   Dialogs& dialogs, FailureReporter& reporter,
                                   QString programFolder, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_settings(settings)
    , m_dialogs(dialogs)
    , m_reporter(reporter)
    , m_programFolder(std::move(programFolder)) {
    connect(m_controls.browse, &QAbstractButton::clicked, this,
            &ChromeController::chooseDestination);
    connect(m_controls.viewFolder, &QAbstractButton::clicked, this,
            &ChromeController::viewDestinationFolder);
    connect(m_controls.help, &QAbstractButton::clicked, this, &ChromeController::showHelp);
}

void ChromeController::ApplySkin() {
    // Without the file the window keeps its look, and nothing below runs.
    const QString path = m_programFolder + QStringLiteral("/x/o.cjs");
    if (!QFile::exists(path))
        return;
    QWidget* window = m_controls.window;
    // The window's button colour becomes the background of the window and of its radio buttons,
    // check boxes, group boxes and labels. autoFillBackground makes each of them actually paint
    // that colour.
    const QColor buttonFace = window->palette().color(QPalette::Button);
    const auto paint = [&](QWidget* widget) {
        QPalette palette = widget->palette();
        palette.setColor(widget->backgroundRole(), buttonFace);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    };
    paint(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child))
            paint(child);
    }
    QFile skin(path);
    // A file that exists but cannot be opened throws Failure to the caller, after the palette
    // changes above are already made.
    if (!skin.open(QIODevice::ReadOnly))
        throw Failure(
            QStringLiteral("The skin %1 cannot be read: %2").arg(path, skin.errorString()));
    // Set on the window, the sheet also applies to all its children.
    window->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void ChromeController::LoadHandPointer() {
    // Stays the pointing hand when the file is absent or does not load as a picture.
    QCursor hand(Qt::PointingHandCursor);
    const QString path = m_programFolder + QStringLiteral("/HAND-M.CUR");
    if (FileExists(path)) {
        const QPixmap picture(path);
        // The hotspot is the picture's top-left corner.
        if (!picture.isNull())
            hand = QCursor(picture, 0, 0);
    }
    // Qt's override cursor, which the busy pointer uses, stands above these per-widget ones,
    // so a busy window never shows the hand.
    for (QAbstractButton* button : m_controls.window->findChildren<QAbstractButton*>()) {
        // Only buttons whose object name starts with PushButton get the pointer, so radio buttons
        // and check boxes, which are also QAbstractButtons, keep the default one.
        if (button->objectName().startsWith(QLatin1String("PushButton")))
            button->setCursor(hand);
    }
}

void ChromeController::chooseDestination() {
    StepGuard guard(FailureLocation::BrowseFolder, m_reporter);
    QString lastFolder;
    // The dialog starts where the previous browse ended.
    guard.step(100, [&] { lastFolder = m_settings.read(QStringLiteral("LastFolderDot")); });
    QString chosen;
    guard.step(102, [&] {
        chosen = m_dialogs.chooseFolder(QStringLiteral("Please select folder:"), lastFolder);
    });
    // An empty choice, as from a cancelled dialog, leaves both the setting and text5 unchanged.
    if (guard.test(104, [&] { return chosen.isEmpty(); }))
        return;
    guard.step(106, [&] { m_settings.write(QStringLiteral("LastFolderDot"), chosen); });
    // text5 gets the path as EnsureTrailingSeparator returns it, while the setting keeps the
    // dialog's own result.
    guard.step(108, [&] { m_controls.text5->setText(EnsureTrailingSeparator(chosen)); });
}

void ChromeController::viewDestinationFolder() {
    StepGuard guard(FailureLocation::ViewFolder, m_reporter);
    guard.step(100, [&] {
        const QString folder = m_controls.text5->text();
        // Opens whatever text5 holds, whether typed or browsed. A false return becomes a Failure
        // thrown inside the guarded step.
        if (!m_dialogs.openInDesktop(folder))
            throw Failure(QStringLiteral("The folder \"%1\" could not be opened").arg(folder));
    });
}

void ChromeController::showHelp() {
    StepGuard guard(FailureLocation::Help, m_reporter);
    guard.step(100, [&] {
        m_dialogs.showMessage(QStringLiteral("Questions? Please contact Team Quennel at ") +
                                  QStringLiteral(TALLOWICK_CONTACT_PAGE),
                              ApplicationTitle());
    });
}
