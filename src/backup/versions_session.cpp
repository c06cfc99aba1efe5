/*
 * Shows a file's versions as a four-column table and runs the slow tasks on a thread of their own.
 * start gives each task a worker thread and a result shared between that thread and the finished
 * handler. The handler runs on the session's thread, clears the thread and then hands the result
 * to the task's done step. Each task copies the version, file and options it needs into its work,
 * so the worker reads no member of the session.
 */
#include "versions_session.h"

#include "core/failure.h"

#include <QDir>
#include <QThread>

#include <memory>

VersionTableModel::VersionTableModel(const QLocale& locale, QObject* parent)
    : QAbstractTableModel(parent)
    , m_locale(locale) {}

void VersionTableModel::setVersions(const QList<BackupVersion>& versions) {
    // A reset makes views drop their selection and read every row again.
    beginResetModel();
    m_versions = versions;
    endResetModel();
}

int VersionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_versions.size());
}

int VersionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString VersionTableModel::modifiedText(const BackupVersion& version) const {
    // Nanoseconds become milliseconds and the rest is cut: 2,999,999 ns gives 2 ms.
    return GeneralDateTime(QDateTime::fromMSecsSinceEpoch(version.modified / 1000000), m_locale);
}

QString VersionTableModel::whereText(const BackupVersion& version) {
    const QString path = QDir::toNativeSeparators(version.path);
    if (version.kind != VersionKind::ArchiveMember)
        return path;
    // An archive member reads as "member in archive", with a warning when the archive may hold
    // another entry's file under that name.
    QString text = tr("%1 in %2").arg(version.member, path);
    if (version.mayBeOtherEntry)
        text += tr(" (may be another listed file's of the same name)");
    return text;
}

QVariant VersionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_versions.size())
        return {};
    const BackupVersion& version = m_versions.at(index.row());
    // Size shows rounded and right-aligned, and its tooltip gives the exact bytes; other columns
    // use their display text as the tooltip, so a cut-off cell can be read whole.
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Size)
        return tr("%1 bytes").arg(m_locale.toString(version.size));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Modified:
        return modifiedText(version);
    case Size:
        return m_locale.formattedDataSize(version.size);
    case Made:
        switch (version.stamp.form) {
        case StampForm::DateAndTime:
            return GeneralDateTime(version.stamp.made(), m_locale);
        case StampForm::DateOnly:
            return m_locale.toString(version.stamp.date, QLocale::ShortFormat);
        // A plain copy's name carries no stamp, so the cell stays blank.
        case StampForm::None:
            return QString();
        }
        return {};
    case Where:
        return whereText(version);
    default:
        return {};
    }
}

QVariant VersionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Modified:
        return tr("Modified");
    case Size:
        return tr("Size");
    case Made:
        return tr("Backup made");
    case Where:
        return tr("Where");
    default:
        return {};
    }
}

VersionsSession::VersionsSession(const QString& file, const BackupOptions& options, QObject* parent)
    : QObject(parent)
    , m_file(file)
    , m_options(options)
    , m_table(options.locale, this) {}

// wait blocks until a task that still works ends; its finished handler is bound to this object and
// goes with it, so the thread is deleted here.
VersionsSession::~VersionsSession() {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

template <typename Result>
bool VersionsSession::start(std::function<Result()> work, std::function<void(Result&&)> done) {
    if (m_thread)
        return false;
    // Shared so that it lives until both the worker, which fills it, and the handler, which reads
    // it after finished, are done with it.
    auto result = std::make_shared<Result>();
    m_thread = QThread::create([work = std::move(work), result] { *result = work(); });
    // Queued to this object's thread; never delivered once the session is gone.
    connect(m_thread, &QThread::finished, this, [this, result, done = std::move(done)] {
        // deleteLater, since the thread's own finished signal is still being delivered; m_thread
        // is cleared before workingChanged and done so that they see no task working and may start
        // the next one.
        m_thread->deleteLater();
        m_thread = nullptr;
        emit workingChanged(false);
        done(std::move(*result));
    });
    m_thread->start();
    // The finished handler is queued to this thread, so even a quick task's result comes after
    // this emit.
    emit workingChanged(true);
    return true;
}

bool VersionsSession::refresh(const BackupOptions& options) {
    // Checked before m_options is replaced, so a refresh refused while a task works leaves the
    // options of the last look in place.
    if (m_thread)
        return false;
    m_options = options;
    return start<VersionList>([file = m_file, options] { return FindVersions(file, options); },
                              [this](VersionList&& list) {
                                  m_problems = list.problems;
                                  m_table.setVersions(list.versions);
                                  emit listed();
                              });
}

bool VersionsSession::restoreAsCopy(int row) {
    if (row < 0 || row >= m_table.versions().size())
        return false;
    return start<RestoreOutcome>(
        [version = m_table.versions().at(row), file = m_file, options = m_options] {
            return RestoreAsCopy(version, file, options);
        },
        [this](RestoreOutcome&& outcome) { emit restored(outcome, false); });
}

bool VersionsSession::restoreOverOriginal(int row) {
    if (row < 0 || row >= m_table.versions().size())
        return false;
    return start<RestoreOutcome>(
        [version = m_table.versions().at(row), versions = m_table.versions(), file = m_file,
         options = m_options] { return RestoreOverOriginal(version, file, versions, options); },
        [this](RestoreOutcome&& outcome) { emit restored(outcome, true); });
}

bool VersionsSession::openReadOnly(int row) {
    if (row < 0 || row >= m_table.versions().size())
        return false;
    using Opened = std::pair<QString, QString>; // the copy, or why there is none
    return start<Opened>(
        [version = m_table.versions().at(row), options = m_options] {
            // A Failure becomes the reason text, so it reaches openedReadOnly instead of leaving
            // the worker.
            try {
                return Opened{ReadOnlyCopy(version, options), {}};
            } catch (const Failure& failure) {
                return Opened{{}, failure.description()};
            }
        },
        [this](Opened&& opened) { emit openedReadOnly(opened.first, opened.second); });
}
