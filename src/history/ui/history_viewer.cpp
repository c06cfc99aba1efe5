/*
 * A top-level window that shows the history log through a HistoryLines model in a list view. It
 * adds a problems-only filter, a find box, and buttons to open the file on the desktop, copy lines
 * and close. The model reads and follows the files itself; the viewer only reacts. Its status
 * label is rebuilt by showState after each reading, filter change or search, and the list stays at
 * the end until the person scrolls up.
 */
#include "history_viewer.h"

#include "core/dialogs.h"
#include "history/history_lines.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

// Qt::Window makes this a separate window even though it has a parent. The model and every widget
// are its children, so they are deleted with it.
HistoryViewer::HistoryViewer(const QString& logPath, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_logPath(logPath)
    , m_dialogs(dialogs)
    , m_lines(new HistoryLines(this))
    , m_view(new QListView(this))
    , m_problemsOnly(new QCheckBox(tr("&Problems only"), this))
    , m_findText(new QLineEdit(this))
    , m_state(new QLabel(this))
    , m_openButton(new QPushButton(tr("&Open in Text Editor"), this))
    , m_copyButton(new QPushButton(tr("&Copy"), this))
    , m_closeButton(new QPushButton(tr("Close"), this)) {
    setObjectName(QStringLiteral("HistoryViewer"));
    setWindowTitle(tr("History Log"));
    // Closing the window frees it, its model and its reading state.
    setAttribute(Qt::WA_DeleteOnClose);

    m_view->setObjectName(QStringLiteral("HistoryLines"));
    m_view->setAccessibleName(tr("History log lines"));
    m_view->setModel(m_lines);
    // Every row is one line of text: equal heights let a list of a hundred thousand lines lay
    // itself out at once.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long lines are not cut short; the horizontal scroll bar reaches their end instead.
    m_view->setTextElideMode(Qt::ElideNone);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_problemsOnly->setObjectName(QStringLiteral("ProblemsOnly"));
    m_findText->setObjectName(QStringLiteral("FindText"));
    m_findText->setPlaceholderText(tr("Find (Ctrl+F)"));
    m_findText->setAccessibleName(tr("Find"));
    m_findText->setClearButtonEnabled(true);
    m_state->setObjectName(QStringLiteral("HistoryState"));
    m_state->setWordWrap(true);
    m_openButton->setObjectName(QStringLiteral("OpenInTextEditor"));
    m_copyButton->setObjectName(QStringLiteral("CopyLines"));
    m_closeButton->setObjectName(QStringLiteral("CloseHistory"));
    // An auto-default button becomes the default when it has focus, so Enter presses it.
    for (QPushButton* button : {m_openButton, m_copyButton, m_closeButton})
        button->setAutoDefault(true);

    auto* tools = new QHBoxLayout;
    tools->addWidget(m_problemsOnly);
    tools->addWidget(m_findText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_state, 1);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    // The window starts about 110 average characters wide and 30 lines tall in its own font.
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 30);

    // A filter change resets the model, so an earlier not-found note no longer applies, and the
    // view goes back to the newest line.
    connect(m_problemsOnly, &QCheckBox::toggled, this, [this](bool only) {
        m_notFound = false;
        m_lines->setProblemsOnly(only);
        m_view->scrollToBottom();
        showState();
    });
    connect(m_findText, &QLineEdit::returnPressed, this, &HistoryViewer::findNext);
    connect(m_findText, &QLineEdit::textChanged, this, [this] {
        // Editing the text clears the not-found note until the next search.
        m_notFound = false;
        showState();
    });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        m_findText->setFocus();
        m_findText->selectAll();
    });
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this,
            &HistoryViewer::findNext);
    connect(new QShortcut(QKeySequence::FindPrevious, this), &QShortcut::activated, this,
            &HistoryViewer::findPrevious);
    // Copy is a widget shortcut on the list only, so Ctrl+C in the find box still copies that
    // box's own text.
    connect(new QShortcut(QKeySequence::Copy, m_view, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &HistoryViewer::copyLines);
    connect(m_copyButton, &QPushButton::clicked, this, &HistoryViewer::copyLines);
    connect(m_openButton, &QPushButton::clicked, this, &HistoryViewer::openInTextEditor);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    // The view follows new lines while it shows the end; scrolled up, it stays where it is.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_followEnd = value == m_view->verticalScrollBar()->maximum(); });
    // New rows raise the maximum. Scrolling to the bottom then moves the value onto the new
    // maximum, which keeps m_followEnd true. Example: at value 320 of a maximum of 500, the view
    // stays where it is.
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_followEnd)
            m_view->scrollToBottom();
    });
    connect(m_lines, &HistoryLines::readingFinished, this, &HistoryViewer::showState);

    // The label is filled once here; readingFinished refreshes it after each reading.
    showState();
    m_lines->open(logPath);
}

// The first case that holds wins, in this order: reading with no rows yet, a read problem, a
// failed search, no rows, then a count. Example: 3 rows with the filter on gives "3 lines with
// problems".
void HistoryViewer::showState() {
    QString state;
    if (m_lines->isReading() && m_lines->rowCount() == 0)
        state = tr("Reading the history log...");
    else if (!m_lines->problem().isEmpty())
        state = tr("The history log cannot be read: %1").arg(m_lines->problem());
    else if (m_notFound)
        state = tr("\"%1\" was not found.").arg(m_findText->text());
    else if (m_lines->rowCount() == 0)
        state = m_lines->problemsOnly() ? tr("No problems in the history log.")
                                        : tr("The history log is empty.");
    else if (m_lines->problemsOnly())
        state = m_lines->rowCount() == 1 ? tr("1 line with a problem")
                                         : tr("%1 lines with problems").arg(m_lines->rowCount());
    else
        state = m_lines->rowCount() == 1 ? tr("1 line") : tr("%1 lines").arg(m_lines->rowCount());
    m_state->setText(state);
}

void HistoryViewer::findNext() {
    find(false);
}

void HistoryViewer::findPrevious() {
    find(true);
}

void HistoryViewer::find(bool backwards) {
    const QModelIndex current = m_view->currentIndex();
    // With no current row, a forward search starts from -1 and a backward one from rowCount. The
    // model's wrap then makes them begin at the first row and the last row.
    const int from = current.isValid() ? current.row() : (backwards ? m_lines->rowCount() : -1);
    const int found = m_lines->find(m_findText->text(), from, backwards);
    // An empty find text also yields -1, but it is not shown as "not found".
    m_notFound = found < 0 && !m_findText->text().isEmpty();
    if (found >= 0) {
        const QModelIndex index = m_lines->index(found);
        m_view->setCurrentIndex(index);
        // The found row is centred, so lines around it stay in view.
        m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    showState();
}

void HistoryViewer::copyLines() {
    QList<int> rows;
    // The selected indexes need not come in row order, so the rows are sorted to copy them in the
    // log's order.
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    // With nothing selected, every row under the current filter is copied.
    if (rows.isEmpty()) {
        for (int row = 0; row < m_lines->rowCount(); ++row)
            rows.append(row);
    }
    QString text;
    // Each line is followed by a newline, the last one too.
    for (const int row : rows)
        text += m_lines->lineText(row) + QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
}

void HistoryViewer::openInTextEditor() {
    // The message handed over names the file with native separators, so it can be found by hand.
    m_dialogs.openInDesktop(m_logPath, tr("No application could open the history log. It is "
                                          "the file:\n\n%1")
                                           .arg(QDir::toNativeSeparators(m_logPath)));
}
