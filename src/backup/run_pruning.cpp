#include "run_pruning.h"

#include "copy_limits.h"
#include "core/failure.h"
#include "core/path_routines.h"

#include <QDir>
#include <QHash>
#include <QStringBuilder>

#include <algorithm>

namespace {
// Past this, a folder known from earlier runs is read again all the same: another program may
// have changed it within the resolution of its times.
constexpr qint64 kLongestTrustMsecs = 60 * 60 * 1000;

bool limitsApply(const BackupOptions& options) {
    return options.stamp && options.stampForm != StampForm::None && options.limits.any();
}

QList<NamedBackup> without(QList<NamedBackup> backups, const QStringList& names) {
    if (names.isEmpty())
        return backups;
    const QSet<QString> leaving(names.cbegin(), names.cend());
    backups.removeIf([&](const NamedBackup& backup) { return leaving.contains(backup.name); });
    return backups;
}
} // namespace

RunPruning::RunPruning(RunContext& run)
    : m_run(run)
    , m_names(run.options.locale)
    , m_active(limitsApply(run.options))
    , m_limitsChanged(!run.options.memory ||
                      run.options.memory->prunedWith != std::optional(run.options.limits))
    , m_known(run.options.memory ? &run.options.memory->prunedFolders : nullptr) {}

RunPruning::~RunPruning() {
    if (!m_known)
        return;
    // The folders as this run leaves them; where their times are too coarse to tell another
    // program's change from this run's, they are read again next time.
    for (const QString& folder : std::as_const(m_met)) {
        const auto known = m_known->find(folder);
        if (known == m_known->end())
            continue;
        try {
            known->state = OwnStateOf(folder);
            if (TimeResolutionOf(folder, known->state) == 1)
                continue;
        } catch (const Failure&) {
            // Read again next time.
        }
        m_known->erase(known);
    }
    // A stopped run may have left files unpruned that the changed limits still concern.
    if (!m_run.stopped)
        m_run.options.memory->prunedWith =
            m_active ? std::optional(m_run.options.limits) : std::nullopt;
}

void RunPruning::folderMet(const QString& folder) {
    m_met.insert(folder);
    if (!m_known)
        return;
    const auto known = m_known->find(folder);
    if (known == m_known->end())
        return;
    try {
        if (known->read.elapsed() < kLongestTrustMsecs && OwnStateOf(folder) == known->state)
            return;
    } catch (const Failure&) {
        // Read again.
    }
    m_known->erase(known);
}

void RunPruning::pruneCopies(const QString& folder, const QString& fileName, const QString& newest,
                             bool madeNow, const QString& now, QStringList& lines) {
    if (!m_active)
        return;
    if (m_entries.isEmpty()) {
        QHash<QString, QString> sourceOfName;
        const bool oneFolder = m_run.options.destination == DestinationChoice::FixedFolder;
        for (const QString& entry : m_run.options.entries) {
            const QString clean = QDir::cleanPath(entry);
            m_entries.insert(clean);
            if (!oneFolder)
                continue;
            const QString name = FileNameOf(entry);
            const auto known = sourceOfName.constFind(name);
            if (known == sourceOfName.cend())
                sourceOfName.insert(name, clean);
            else if (*known != clean)
                m_sharedNames.insert(name);
        }
    }
    const QString what = QStringLiteral("Copies of ") % fileName;
    // Their copies bear one name: whose each is cannot be told.
    if (m_sharedNames.contains(fileName)) {
        notice(folder % QChar(u'\0') % fileName,
               what % QStringLiteral(" were not pruned at ") % now %
                   QStringLiteral(": more than one listed file has this name"),
               lines);
        return;
    }
    if (BackupFolder* backups = listing(folder, now, lines))
        backups->setCopiesOf(fileName, prune(*backups, backups->copiesOf(fileName), what, newest,
                                             madeNow, now, lines));
}

void RunPruning::pruneArchives(const QString& folder, const QString& newest, bool madeNow,
                               const QString& now, QStringList& lines) {
    if (!m_active)
        return;
    if (BackupFolder* backups = listing(folder, now, lines))
        backups->setArchives(prune(*backups, backups->archives(), QStringLiteral("Archives"),
                                   newest, madeNow, now, lines));
}

BackupFolder* RunPruning::listing(const QString& folder, const QString& now, QStringList& lines) {
    if (const auto read = m_listings.find(folder); read != m_listings.end())
        return read->has_value() ? &read->value() : nullptr;
    // What an earlier run left, found unchanged since when this run met the folder.
    const bool remembered = m_known && m_met.contains(folder);
    if (remembered) {
        if (const auto known = m_known->find(folder); known != m_known->end())
            return &known->backups;
    }
    try {
        BackupFolder read(folder, m_names);
        if (remembered) {
            PrunedFolder& known = (*m_known)[folder];
            known.backups = std::move(read);
            known.read.start();
            return &known.backups;
        }
        return &m_listings.insert(folder, std::move(read))->value();
    } catch (const Failure& failure) {
        ++m_run.problems;
        lines.append(QStringLiteral("Copies in ") % QDir::toNativeSeparators(folder) %
                     QStringLiteral(" were not pruned at ") % now % QStringLiteral(": ") %
                     failure.description());
    }
    m_listings.insert(folder, std::nullopt);
    return nullptr;
}

QList<NamedBackup> RunPruning::prune(const BackupFolder& folder, QList<NamedBackup> backups,
                                     const QString& what, const QString& newest, bool madeNow,
                                     const QString& now, QStringList& lines) {
    // Made after the folder was read.
    const bool listed =
        std::any_of(backups.cbegin(), backups.cend(),
                    [&](const NamedBackup& backup) { return backup.name == newest; });
    if (madeNow && !listed) {
        if (const auto copy = m_names.readCopyName(newest))
            backups.append(NamedBackup{newest, copy->stamp});
        else if (const auto archive = m_names.readArchiveName(newest))
            backups.append(NamedBackup{newest, *archive});
    }
    QList<NamedBackup> candidates = backups;
    candidates.removeIf([&](const NamedBackup& backup) {
        return backup.name != newest && m_entries.contains(QDir::cleanPath(folder.pathOf(backup)));
    });
    const CopyLimits& limits = m_run.options.limits;
    const PruneOutcome outcome =
        PruneBackups(folder, candidates, newest, limits, m_run.options.clock());
    if (outcome.farFuture)
        notice(folder.folder() % QChar(u'\0') % what,
               what % QStringLiteral(" were not pruned at ") % now %
                   QStringLiteral(": a copy's stamp lies more than a day ahead of the clock"),
               lines);
    for (const QString& name : outcome.removed)
        lines.append(RemovalLine(name, now, limits));
    for (const NotRemoved& failure : outcome.failures) {
        ++m_run.problems;
        lines.append(failure.name % QStringLiteral(" was not deleted at ") % now %
                     QStringLiteral(": ") % failure.reason);
    }
    return without(without(std::move(backups), outcome.removed), outcome.gone);
}

void RunPruning::notice(const QString& key, const QString& line, QStringList& lines) {
    QSet<QString>& said = m_run.options.memory ? m_run.options.memory->pruningNotices : m_notices;
    const qsizetype known = said.size();
    said.insert(key);
    if (said.size() != known)
        lines.append(line);
}
