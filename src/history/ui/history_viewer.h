#pragma once

#include <QWidget>

class Dialogs;
class HistoryLines;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// The history log in a window of the program's own: newest line at the bottom and followed
// while the log grows, the problems alone on request, Find, Copy, and the log handed to the
// desktop's text editor.
class HistoryViewer : public QWidget {
    Q_OBJECT
public:
    HistoryViewer(const QString& logPath, Dialogs& dialogs, QWidget* parent = nullptr);

    // What tests look at besides the widgets, which they find by their names.
    HistoryLines& lines() { return *m_lines; }

public Q_SLOTS:
    void findNext();
    void findPrevious();
    // The selected lines, or every line shown when none is selected.
    void copyLines();
    void openInTextEditor();

private:
    void find(bool backwards);
    void showState();

    QString m_logPath;
    Dialogs& m_dialogs;
    HistoryLines* m_lines;
    QListView* m_view;
    QCheckBox* m_problemsOnly;
    QLineEdit* m_findText;
    QLabel* m_state;
    QPushButton* m_openButton;
    QPushButton* m_copyButton;
    QPushButton* m_closeButton;
    bool m_followEnd = true;
    bool m_notFound = false;
};
