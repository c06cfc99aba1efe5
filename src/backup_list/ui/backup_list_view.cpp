#include "backup_list_view.h"

#include "backup_list/backup_list_model.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QUrl>

namespace {
QStringList localPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
// Draws a warning sign before each entry whose last backup failed; the model, free of
// widgets, only knows the reason.
class FailureMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(BackupListModel::FailureRole).toString().isEmpty())
            return;
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = style->standardIcon(QStyle::SP_MessageBoxWarning, option, option->widget);
        const int size = style->pixelMetric(QStyle::PM_SmallIconSize, option, option->widget);
        option->decorationSize = QSize(size, size);
    }
};
} // namespace

BackupListView::BackupListView(QWidget* parent)
    : QTreeView(parent) {
    setItemDelegate(new FailureMarkDelegate(this));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setToolTip(tr("Drag and drop files here. Double-click item to remove it. Move | "
                  "line to right and out of window to reveal full names."));
}

void BackupListView::dragEnterEvent(QDragEnterEvent* event) {
    // Only files from a file manager can land here; anything else shows the no-drop pointer.
    if (localPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void BackupListView::dragMoveEvent(QDragMoveEvent* event) {
    if (localPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void BackupListView::dropEvent(QDropEvent* event) {
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT pathsDropped(paths);
}

void BackupListView::mousePressEvent(QMouseEvent* event) {
    QTreeView::mousePressEvent(event);
    m_dragActive = true;
    const QModelIndex pressed = indexAt(event->position().toPoint());
    m_dragRow = pressed.isValid() ? pressed.row() : -1;
    if (pressed.isValid() && m_dragCursor)
        viewport()->setCursor(*m_dragCursor);
}

void BackupListView::mouseMoveEvent(QMouseEvent* event) {
    // The carried entry is moved here; the base class would drag a selection instead.
    if (!m_dragActive) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    const QModelIndex hover = indexAt(position);
    if (hover.isValid())
        carryTo(hover.row(), position.y());
}

void BackupListView::carryTo(int hoverRow, int y) {
    auto* list = qobject_cast<BackupListModel*>(model());
    if (!list || m_dragRow < 0 || m_dragRow >= list->count() || hoverRow == m_dragRow)
        return;
    // Two equal texts cannot pass each other: exchanging them would change nothing.
    if (list->text(hoverRow) == list->text(m_dragRow))
        return;
    list->exchangeTexts(m_dragRow, hoverRow);
    setCurrentIndex(list->index(hoverRow));
    m_dragRow = hoverRow;
    // Near the list's top or bottom edge the next row comes into view.
    const int edge = rowHeight(list->index(hoverRow));
    if (y < edge && hoverRow >= 1)
        scrollTo(list->index(hoverRow - 1));
    else if (y > viewport()->height() - edge && hoverRow + 1 < list->count())
        scrollTo(list->index(hoverRow + 1));
}

void BackupListView::mouseReleaseEvent(QMouseEvent* event) {
    m_dragActive = false;
    m_dragRow = -1;
    viewport()->setCursor(Qt::ArrowCursor);
    QTreeView::mouseReleaseEvent(event);
}

void BackupListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    Q_EMIT removeSelectedRequested();
}

void BackupListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT removeSelectedRequested();
        return;
    }
    if (event->key() == Qt::Key_V &&
        event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (selectionModel()->hasSelection())
            Q_EMIT versionsRequested();
        return;
    }
    // The menu key reaches contextMenuEvent by itself; Shift+F10 is its other key.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QRect current = visualRect(currentIndex());
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, current.center(),
                               viewport()->mapToGlobal(current.center()));
        contextMenuEvent(&menu);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void BackupListView::contextMenuEvent(QContextMenuEvent* event) {
    // A click on a row selects it first; from the keyboard the menu is for the current row,
    // which is selected when nothing else is.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex clicked = indexAt(event->pos());
        if (clicked.isValid())
            setCurrentIndex(clicked);
    } else if (!selectionModel()->hasSelection() && currentIndex().isValid()) {
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    event->accept();
    // Some platforms send their own menu event for a key this view has already answered.
    if (m_menu && m_menu->isVisible())
        return;
    const bool selected = selectionModel()->hasSelection();
    // Not exec(): its loop of its own would let any handler run inside this one.
    auto* menu = new QMenu(this);
    m_menu = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* versions =
        menu->addAction(tr("&Versions..."), this, &BackupListView::versionsRequested);
    versions->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    menu->addAction(tr("Show &Backup Folder"), this, &BackupListView::showBackupFolderRequested);
    menu->addSeparator();
    QAction* remove =
        menu->addAction(tr("&Remove From List"), this, &BackupListView::removeSelectedRequested);
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* action : menu->actions())
        action->setEnabled(selected);
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()
                          ? viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft())
                          : event->globalPos();
    menu->popup(at);
}
