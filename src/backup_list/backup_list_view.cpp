/*
 * Makes the tree view act as a flat list with equal-height rows.
 */
#include "backup_list_view.h"

BackupListView::BackupListView(QWidget* parent)
    : QTreeView(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
}
