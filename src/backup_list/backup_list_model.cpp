/*
 * Implements the backup list model as a list of paths plus a hash of failure reasons keyed by
 * path, so every row holding the same path shares one mark. Paths come in through
 * addBackupEntries, which refuses any path containing ";" and inserts the rest in one batch. Every
 * change to the rows emits listChanged after the model's own row signals. SaveBackupList and
 * LoadBackupList turn the list into ";"-terminated text and back.
 */
#include "backup_list_model.h"

QString refusalReason(AddRefusal refusal) {
    switch (refusal) {
    case AddRefusal::None:
        return {};
    case AddRefusal::Semicolon:
        return BackupListModel::tr("its path contains \";\", which the list cannot store");
    }
    return {};
}

BackupListModel::BackupListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int BackupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant BackupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const QString& path = m_entries.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return path;
    // The reason is looked up by path, not by row, so duplicate rows show the same failure.
    const QString reason = m_failures.value(path);
    switch (role) {
    case FailureRole:
        return reason;
    case Qt::ToolTipRole:
        return reason.isEmpty()
                   ? path
                   : path + QLatin1Char('\n') + tr("Last backup failed: %1").arg(reason);
    case Qt::AccessibleDescriptionRole:
        return reason.isEmpty() ? QVariant() : tr("Last backup failed: %1").arg(reason);
    default:
        return {};
    }
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("File(s) To Backup");
    return {};
}

AddRefusal BackupListModel::AddBackupEntry(const QString& path) {
    const auto refused = addBackupEntries({path});
    return refused.isEmpty() ? AddRefusal::None : refused.first().reason;
}

QList<BackupListModel::Refused> BackupListModel::addBackupEntries(const QStringList& paths) {
    QList<Refused> refused;
    QStringList accepted;
    for (const QString& path : paths) {
        if (path.contains(QLatin1Char(';')))
            refused.append({path, AddRefusal::Semicolon});
        else
            accepted.append(path);
    }
    if (!accepted.isEmpty()) {
        // Rows are appended after the current last row: with 3 rows and 2 accepted paths, rows 3
        // to 4 are inserted. The insert is skipped when nothing was accepted, since that would
        // give a last row before the first.
        beginInsertRows({}, count(), count() + static_cast<int>(accepted.size()) - 1);
        m_entries.append(accepted);
        endInsertRows();
        Q_EMIT listChanged();
    }
    return refused;
}

void BackupListModel::setBackupResult(const QString& source, const QString& failureReason) {
    // Returns without any signal when nothing changes, including an empty reason for a path that
    // was never marked, because value() gives an empty string for a missing key.
    if (m_failures.value(source) == failureReason)
        return;
    if (failureReason.isEmpty())
        m_failures.remove(source);
    else
        m_failures.insert(source, failureReason);
    rowsChangedFor(source);
}

void BackupListModel::rowsChangedFor(const QString& source) {
    // Every row holding source is signalled, because duplicate rows share one mark.
    for (int row = 0; row < count(); ++row) {
        if (m_entries.at(row) == source)
            Q_EMIT dataChanged(index(row), index(row),
                               {FailureRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }
}

void BackupListModel::removeEntry(int row) {
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    // The mark is dropped only when no other row still holds the same path, because duplicate rows
    // share it.
    const QString removed = m_entries.takeAt(row);
    // A path taken off the list and added again starts unmarked.
    if (!m_entries.contains(removed))
        m_failures.remove(removed);
    endRemoveRows();
    Q_EMIT listChanged();
}

void BackupListModel::clear() {
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    m_failures.clear();
    endResetModel();
    Q_EMIT listChanged();
}

void BackupListModel::exchangeTexts(int first, int second) {
    if (first == second || first < 0 || second < 0 || first >= count() || second >= count())
        return;
    // Only the texts move; failure marks follow their paths because they are keyed by path, not
    // row.
    m_entries.swapItemsAt(first, second);
    Q_EMIT dataChanged(index(first), index(first));
    Q_EMIT dataChanged(index(second), index(second));
    Q_EMIT listChanged();
}

QString SaveBackupList(const BackupListModel& list) {
    QString text;
    for (const QString& entry : list.entries()) {
        text += entry;
        text += QLatin1Char(';');
    }
    return text;
}

void LoadBackupList(BackupListModel& list, const QString& text) {
    QStringList pieces;
    // For example, "a;b;;  ;" splits into "a", "b", "", "  " and "", and only "a" and "b" become
    // rows. The empty piece after the final ";" written by SaveBackupList is dropped the same way.
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        if (!piece.trimmed().isEmpty())
            pieces.append(piece);
    }
    // Split at ";", no piece can be refused.
    list.addBackupEntries(pieces);
}
