#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

// Why the list refused a path.
enum class AddRefusal {
    None,
    Semicolon, // ";" separates entries in the stored "Files" text
};

QString refusalReason(AddRefusal refusal);

// The backup list: one full file path per row, in insertion order, duplicates allowed.
// It is the list; nothing else holds a copy. It has no bound of its own: the window stays
// responsive with 100,000 rows, and every stored entry comes back.
class BackupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Why the entry's last backup failed; empty while it did not.
    static constexpr int FailureRole = Qt::UserRole + 1;

    explicit BackupListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends one row holding exactly path.
    AddRefusal AddBackupEntry(const QString& path);
    // Appends many rows at once; returns the paths that were refused, with their reasons.
    struct Refused {
        QString path;
        AddRefusal reason;
    };
    QList<Refused> addBackupEntries(const QStringList& paths);

    int count() const { return static_cast<int>(m_entries.size()); }
    // 0-based row text.
    const QString& text(int row) const { return m_entries.at(row); }
    const QStringList& entries() const { return m_entries; }
    bool contains(const QString& text) const { return m_entries.contains(text); }

    // The outcome of the last backup of every row holding source: failureReason empty when
    // it was backed up. A failure stays marked until a later backup of the path succeeds.
    void setBackupResult(const QString& source, const QString& failureReason);
    QString failureReason(int row) const { return m_failures.value(m_entries.at(row)); }

    void removeEntry(int row);
    void clear();
    // Exchanges the texts of two rows; rows themselves stay.
    void exchangeTexts(int first, int second);

Q_SIGNALS:
    // Any change of the rows: adding, removing, clearing or reordering.
    void listChanged();

private:
    void rowsChangedFor(const QString& source);

    QStringList m_entries;
    QHash<QString, QString> m_failures; // reason by path, for paths whose last backup failed
};

// The "Files" text: every row's text followed by ";".
QString SaveBackupList(const BackupListModel& list);
// Appends one row per non-blank piece of text split at ";"; pieces are kept untrimmed.
void LoadBackupList(BackupListModel& list, const QString& text);
