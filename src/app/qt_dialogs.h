/*
 * Implements Dialogs with Qt widgets parented to one owner widget. Message and warning boxes
 * return at once, while questions, text prompts and file or folder choices block until they are
 * answered.
 */
#pragma once

#include "core/dialogs.h"

class QWidget;

// The dialogs a person sees, as Qt draws them.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* owner)
        : m_owner(owner) {}

    void showMessage(const QString& text, const QString& caption) override;
    void showWarning(const QString& text, const QString& caption) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    QString askText(const QString& prompt, const QString& caption,
                    const QString& proposed) override;
    QStringList chooseFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& prompt, const QString& startFolder) override;
    void openInDesktop(const QString& path, const QString& failureMessage) override;
    void showInFolder(const QString& path, const QString& failureMessage) override;
    bool openAddress(const QString& address) override;

private:
    // The parent of every dialog drawn; QtDialogs never deletes it.
    QWidget* m_owner;
};
