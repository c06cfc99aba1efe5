#pragma once

#include <QTreeView>

// ListView1: the backup list shown as one column with a resizable header.
class BackupListView : public QTreeView {
    Q_OBJECT
public:
    explicit BackupListView(QWidget* parent = nullptr);
};
