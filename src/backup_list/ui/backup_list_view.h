#pragma once

#include <QCursor>
#include <QPointer>
#include <QTreeView>

#include <optional>

// ListView1: the backup list shown as one column with a resizable header. It takes files and
// folders dropped from a file manager, and lets the user carry an entry up or down the list
// with the mouse button held: the entry passes the rows one at a time by exchanging texts.
class QMenu;

class BackupListView : public QTreeView {
    Q_OBJECT
public:
    explicit BackupListView(QWidget* parent = nullptr);

    // The pointer shown while an entry is carried; without one the ordinary pointer stays.
    void setDragCursor(const QCursor& cursor) { m_dragCursor = cursor; }

Q_SIGNALS:
    // Local paths dropped on the list, in the order the drag listed them.
    void pathsDropped(const QStringList& paths);
    // A double-click, the Delete key or the context menu asks to remove the selected row.
    void removeSelectedRequested();
    // The context menu, or Ctrl+Shift+V, asks for the selected row's versions.
    void versionsRequested();
    // The context menu asks to show where the selected row's backups go.
    void showBackupFolderRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void carryTo(int hoverRow, int y);

    std::optional<QCursor> m_dragCursor;
    QPointer<QMenu> m_menu; // the context menu while it is open
    bool m_dragActive = false;
    int m_dragRow = -1;
};
