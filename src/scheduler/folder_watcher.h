#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Why a folder is not watched.
enum class WatchRefusal {
    None,
    Missing, // the folder does not exist (yet)
    NoRoom,  // the system's limit of watches is reached
    Network, // a network file system: changes made on other computers send no notice
    Other,
};

struct WatchStart {
    WatchRefusal refusal = WatchRefusal::None;
    QString errorText; // the system's wording, for Other and NoRoom
    bool watched() const { return refusal == WatchRefusal::None; }
    friend bool operator==(const WatchStart&, const WatchStart&) = default;
};

// The system's notices about names in folders: a name written and closed, created or moved
// in, and the folder itself deleted or moved away. Folders, not files, because editors save
// by renaming a new file over the old one, which ends a watch on the file.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Starts watching folder, or says why not; a folder already watched stays as it is.
    WatchStart watch(const QString& folder);
    void unwatch(const QString& folder);

Q_SIGNALS:
    // An empty name: something in folder changed and the system does not say what.
    void nameChanged(const QString& folder, const QString& name);
    // The folder was deleted or moved away; it is no longer watched.
    void folderGone(const QString& folder);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
