/*
 * Maps the Dialogs operations onto Qt's standard dialogs, each with m_owner as parent. Messages,
 * warnings and the desktop openers' failure messages open without waiting. Questions, text prompts
 * and file or folder choices wait for an answer.
 */
#include "qt_dialogs.h"

#include "app/desktop_opener.h"
#include "core/product_name.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {
// A message needs no answer, so nothing waits for one: the program goes on (a start-up that
// meets a bad list still starts its countdown) and the box stays until it is closed.
void ShowWithoutWaiting(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                        const QString& caption) {
    auto* box = new QMessageBox(icon, caption, text, QMessageBox::Ok, owner);
    // No caller keeps the box, so it deletes itself when closed; open() returns at once, with the
    // box window-modal to owner.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
} // namespace

void QtDialogs::showMessage(const QString& text, const QString& caption) {
    ShowWithoutWaiting(m_owner, QMessageBox::NoIcon, text, caption);
}

void QtDialogs::showWarning(const QString& text, const QString& caption) {
    ShowWithoutWaiting(m_owner, QMessageBox::Warning, text, caption);
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    // Only a Yes answer gives true; No is the default button.
    return QMessageBox::question(m_owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::askText(const QString& prompt, const QString& caption, const QString& proposed) {
    bool accepted = false;
    const QString answer =
        QInputDialog::getText(m_owner, caption, prompt, QLineEdit::Normal, proposed, &accepted);
    // A cancelled prompt returns a null string, which a caller sees as the same empty text as an
    // accepted blank answer.
    return accepted ? answer : QString();
}

QStringList QtDialogs::chooseFiles(const QString& title, const QString& filter) {
    // An empty start folder lets Qt choose where the dialog opens; a cancel gives an empty list.
    return QFileDialog::getOpenFileNames(m_owner, title, QString(), filter);
}

QString QtDialogs::chooseFolder(const QString& prompt, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(m_owner, prompt, startFolder);
}

void QtDialogs::openInDesktop(const QString& path, const QString& failureMessage) {
    // The callback captures the owner and message by value rather than this, so it does not depend
    // on this QtDialogs object.
    QWidget* owner = m_owner;
    OpenInDesktop(path, owner, [owner, failureMessage] {
        ShowWithoutWaiting(owner, QMessageBox::NoIcon, failureMessage, ApplicationTitle());
    });
}

void QtDialogs::showInFolder(const QString& path, const QString& failureMessage) {
    QWidget* owner = m_owner;
    ShowInFileManager(path, owner, [owner, failureMessage] {
        ShowWithoutWaiting(owner, QMessageBox::NoIcon, failureMessage, ApplicationTitle());
    });
}

bool QtDialogs::openAddress(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address));
}
