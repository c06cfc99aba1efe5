#include "run_pruning.h"

#include "copy_limits.h"
#include "core/failure.h"
#include "core/path_routines.h"
#include "run_memory.h"

#include <QDir>
#include <QHash>
#include <QStringBuilder>

namespace {
bool limitsApply(const BackupOptions& options) {
    return options.stamp && options.stampForm != StampForm::None && options.limits.any();
}
} // namespace

RunPruning::RunPruning(RunContext& run)
    : m_run(run)
    , m_names(run.options.locale)
    , m_active(limitsApply(run.options))
    , m_limitsChanged(!run.options.memory ||
                      run.options.memory->prunedWith != std::optional(run.options.limits)) {}

RunPruning::~RunPruning() {
    // A stopped run may have left files unpruned that the changed limits still concern.
    if (!m_run.options.memory || m_run.stopped)
        return;
    m_run.options.memory->prunedWith =
        m_active ? std::optional(m_run.options.limits) : std::nullopt;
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
    if (const BackupFolder* backups = listing(folder, now, lines))
        prune(*backups, backups->copiesOf(fileName), what, newest, madeNow, now, lines);
}

void RunPruning::pruneArchives(const QString& folder, const QString& newest, bool madeNow,
                               const QString& now, QStringList& lines) {
    if (!m_active)
        return;
    if (const BackupFolder* backups = listing(folder, now, lines))
        prune(*backups, backups->archives(), QStringLiteral("Archives"), newest, madeNow, now,
              lines);
}

const BackupFolder* RunPruning::listing(const QString& folder, const QString& now,
                                        QStringList& lines) {
    auto known = m_listings.find(folder);
    if (known == m_listings.end()) {
        std::optional<BackupFolder> read;
        try {
            read.emplace(folder, m_names);
        } catch (const Failure& failure) {
            ++m_run.problems;
            lines.append(QStringLiteral("Copies in ") % QDir::toNativeSeparators(folder) %
                         QStringLiteral(" were not pruned at ") % now % QStringLiteral(": ") %
                         failure.description());
        }
        known = m_listings.insert(folder, std::move(read));
    }
    return known->has_value() ? &known->value() : nullptr;
}

void RunPruning::prune(const BackupFolder& folder, QList<NamedBackup> backups, const QString& what,
                       const QString& newest, bool madeNow, const QString& now,
                       QStringList& lines) {
    bool listed = false;
    for (qsizetype i = backups.size() - 1; i >= 0; --i) {
        const QString& name = backups.at(i).name;
        if (name == newest)
            listed = true;
        else if (m_entries.contains(QDir::cleanPath(folder.pathOf(backups.at(i)))))
            backups.removeAt(i);
    }
    // Made after the folder was read.
    if (madeNow && !listed) {
        if (const auto copy = m_names.readCopyName(newest))
            backups.append(NamedBackup{newest, copy->stamp});
        else if (const auto archive = m_names.readArchiveName(newest))
            backups.append(NamedBackup{newest, *archive});
    }
    const CopyLimits& limits = m_run.options.limits;
    const PruneOutcome outcome =
        PruneBackups(folder, backups, newest, limits, m_run.options.clock());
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
}

void RunPruning::notice(const QString& key, const QString& line, QStringList& lines) {
    QSet<QString>& said = m_run.options.memory ? m_run.options.memory->pruningNotices : m_notices;
    const qsizetype known = said.size();
    said.insert(key);
    if (said.size() != known)
        lines.append(line);
}
