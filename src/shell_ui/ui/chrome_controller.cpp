/*
 * Sets the window's looks and answers its Help button. The constructor connects Help to showHelp
 * and lets Enter press every push button found in the window at that moment. applySkin and
 * loadHandPointer are separate calls that read optional files in the program folder and change
 * palettes, the style sheet and cursors. showHelp shows helpText inside a StepGuard, so a failure
 * goes to the failure reporter.
 */
#include "chrome_controller.h"

#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/path_routines.h"
#include "core/product_name.h"
#include "core/step_guard.h"
#include "core/window_services.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

ChromeController::ChromeController(const Controls& controls, const WindowServices& services,
                                   QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_dialogs(services.dialogs)
    , m_reporter(services.reporter)
    , m_programFolder(services.programFolder) {
    connect(m_controls.help, &QAbstractButton::clicked, this, &ChromeController::showHelp);
    // Enter presses the focused button as Space does; outside dialogs Qt leaves that off.
    for (QPushButton* button : m_controls.window->findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

void ChromeController::applySkin() {
    const QString path = m_programFolder + QStringLiteral("/x/o.cjs");
    // Without the skin file nothing changes, not even the palettes.
    if (!QFile::exists(path))
        return;
    QWidget* window = m_controls.window;
    // The window's button colour is taken before any change and becomes the background of the
    // window and of the listed widget kinds.
    const QColor buttonFace = window->palette().color(QPalette::Button);
    const auto paint = [&](QWidget* widget) {
        QPalette palette = widget->palette();
        palette.setColor(widget->backgroundRole(), buttonFace);
        widget->setPalette(palette);
        // Without autoFillBackground a widget does not paint its palette's background, and the
        // colour would not show.
        widget->setAutoFillBackground(true);
    };
    paint(window);
    // findChildren searches all descendants, so widgets inside group boxes are painted too; other
    // kinds, such as push buttons, keep their palette.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child))
            paint(child);
    }
    QFile skin(path);
    // The palette changes above remain when reading fails; the Failure goes to whoever called
    // applySkin.
    if (!skin.open(QIODevice::ReadOnly))
        throw Failure(tr("The skin %1 cannot be read: %2").arg(path, skin.errorString()));
    // Read as UTF-8; it replaces any style sheet the window had.
    window->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void ChromeController::loadHandPointer() {
    QCursor hand(Qt::PointingHandCursor);
    const QString path = m_programFolder + QStringLiteral("/HAND-M.CUR");
    // A missing file, or one Qt cannot load as a picture, leaves the standard pointing hand; a
    // loaded picture's hot spot is its top-left corner.
    if (IsExistingFile(path)) {
        const QPixmap picture(path);
        if (!picture.isNull())
            hand = QCursor(picture, 0, 0);
    }
    // Qt's override cursor, which the busy pointer uses, stands above these per-widget ones,
    // so a busy window never shows the hand.
    for (QAbstractButton* button : m_controls.window->findChildren<QAbstractButton*>()) {
        // Only buttons whose object name starts with PushButton get the hand; check boxes and
        // radio buttons keep their pointer.
        if (button->objectName().startsWith(QLatin1String("PushButton")))
            button->setCursor(hand);
    }
}

void ChromeController::showHelp() {
    StepGuard guard(FailureLocation::Help, m_reporter);
    // helpText is called with its default contact page.
    guard.step(100, [&] { m_dialogs.showMessage(helpText(), ApplicationTitle()); });
}

QString ChromeController::helpText(const QString& contactPage) {
    QStringList paragraphs{
        QStringLiteral("%1 %2").arg(kProductName, QStringLiteral(TALLOWICK_VERSION)),
        tr("Backs up a list of files at a fixed interval."),
        tr("Licence: GNU General Public License, version 3 or later. It comes with no "
           "warranty."),
        tr("The user guide: the command \"man tallowick\", and the README in "
           "/usr/share/doc/tallowick/.")};
    // With an empty contact page the message ends at the user guide paragraph.
    if (!contactPage.isEmpty())
        paragraphs << tr("Questions? Please contact Team Quennel at %1").arg(contactPage);
    // A blank line separates the paragraphs.
    return paragraphs.join(QStringLiteral("\n\n"));
}
