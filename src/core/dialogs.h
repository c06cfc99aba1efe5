#pragma once

#include <QString>
#include <QStringList>

// Every question the program asks a person. The window uses the Qt implementation; tests
// script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain message with an OK button and no icon. Returns at once; the message stays until
    // the person closes it.
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // A warning with an OK button; returns at once, as showMessage does.
    virtual void showWarning(const QString& text, const QString& caption) = 0;
    // Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // An input box; the empty text when cancelled.
    virtual QString askText(const QString& prompt, const QString& caption,
                            const QString& proposed) = 0;
    // The file-open dialog with multiple selection; empty when cancelled.
    virtual QStringList chooseFiles(const QString& title, const QString& filter) = 0;
    // The folder picker opened at startFolder; the empty text when cancelled.
    virtual QString chooseFolder(const QString& prompt, const QString& startFolder) = 0;
    // Opens a file or folder in the desktop's own application; when no application opens it,
    // shows failureMessage as a plain message (at once, or once the desktop has said so).
    virtual void openInDesktop(const QString& path, const QString& failureMessage) = 0;
    // Shows the folder that holds path in the desktop's file manager, path selected where the
    // file manager can; failureMessage as openInDesktop does when nothing shows it.
    virtual void showInFolder(const QString& path, const QString& failureMessage) = 0;
    // Opens a web address in the desktop's browser.
    virtual bool openAddress(const QString& address) = 0;
};
