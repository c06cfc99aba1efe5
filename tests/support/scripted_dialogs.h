/*
 * Stands in for Dialogs in tests. Each call appends a Shown record to shown in call order, and
 * each asking call takes its answer from the front of its own queue. An empty queue answers false,
 * an empty string or an empty list. When openSucceeds is false, openInDesktop and showInFolder
 * also record a "message" through showMessage, so one call leaves two records.
 */
#pragma once

#include "core/dialogs.h"
#include "core/product_name.h"

#include <QList>
#include <QQueue>

// Answers for a person. Each call is recorded; answers come from the queues a test fills,
// and an empty queue answers as a cancel / No would.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "message", "warning", "question", "text", "files", "folder", "open",
                      // "folder shown", "address"
        QString text;
        QString caption;
        QString extra; // proposed answer, filter, start folder or failure message
    };

    void showMessage(const QString& text, const QString& caption) override {
        shown.append({"message", text, caption, {}});
    }
    void showWarning(const QString& text, const QString& caption) override {
        shown.append({"warning", text, caption, {}});
    }
    bool askYesNo(const QString& text, const QString& caption) override {
        shown.append({"question", text, caption, {}});
        // The short-circuit dequeues only when an answer is waiting; an empty queue gives false,
        // as No would.
        return !yesNoAnswers.isEmpty() && yesNoAnswers.dequeue();
    }
    QString askText(const QString& prompt, const QString& caption,
                    const QString& proposed) override {
        shown.append({"text", prompt, caption, proposed});
        return textAnswers.isEmpty() ? QString() : textAnswers.dequeue();
    }
    QStringList chooseFiles(const QString& title, const QString& filter) override {
        shown.append({"files", title, {}, filter});
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    }
    QString chooseFolder(const QString& prompt, const QString& startFolder) override {
        shown.append({"folder", prompt, {}, startFolder});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }
    void openInDesktop(const QString& path, const QString& failureMessage) override {
        shown.append({"open", path, {}, failureMessage});
        if (!openSucceeds)
            showMessage(failureMessage, ApplicationTitle());
    }
    void showInFolder(const QString& path, const QString& failureMessage) override {
        shown.append({"folder shown", path, {}, failureMessage});
        if (!openSucceeds)
            showMessage(failureMessage, ApplicationTitle());
    }
    bool openAddress(const QString& address) override {
        shown.append({"address", address, {}, {}});
        // Always reports success; openSucceeds plays no part here.
        return true;
    }

    // Keeps the order of shown. A kind that was never recorded gives an empty list.
    QList<Shown> ofKind(const QString& kind) const {
        QList<Shown> result;
        for (const Shown& s : shown)
            if (s.kind == kind)
                result.append(s);
        return result;
    }

    QList<Shown> shown;
    QQueue<bool> yesNoAnswers;
    QQueue<QString> textAnswers;
    QQueue<QStringList> fileAnswers;
    QQueue<QString> folderAnswers;
    bool openSucceeds = true; // whether openInDesktop finds an application
};
