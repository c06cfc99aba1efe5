#include "failure_announcer.h"

#include "backup/shown_reason.h"
#include "core/product_name.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// More lines than this only make the notification long; the log has them all.
constexpr int kEntriesNamed = 3;
} // namespace

void FailureAnnouncer::entryFinished(const EntryResult& result) {
    if (!result.ok)
        m_collecting.insert(result.source, result.reason);
}

std::optional<FailureAnnouncer::Announcement>
FailureAnnouncer::runFinished(const RunSummary& summary) {
    Problems problems;
    problems.swap(m_collecting);
    // A stopped run did not try everything: it tells neither of problems nor of their end.
    if (summary.verdict == RunVerdict::Stopped)
        return std::nullopt;
    // The wait for a backup folder is told once, whatever the problems before it were.
    if (!summary.absentFolder.isEmpty())
        problems.insert(QString(), summary.status);
    else if (summary.verdict == RunVerdict::HadProblems && problems.isEmpty())
        problems.insert(QString(), QString());
    if (problems == m_problems)
        return std::nullopt;
    const bool recovered = problems.isEmpty();
    m_problems = problems;
    if (recovered)
        return Announcement{
            true,
            QCoreApplication::translate("FailureAnnouncer", "%1: backups work again")
                .arg(kProductName),
            summary.status};

    QStringList lines;
    for (auto it = m_problems.cbegin(); it != m_problems.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        if (lines.size() == kEntriesNamed) {
            lines.append(QCoreApplication::translate("FailureAnnouncer", "and %1 more")
                             .arg(m_problems.size() - kEntriesNamed));
            break;
        }
        lines.append(
            QStringLiteral("%1: %2").arg(QFileInfo(it.key()).fileName(), ShownReason(it.value())));
    }
    lines.append(summary.status);
    return Announcement{
        false,
        QCoreApplication::translate("FailureAnnouncer", "%1: backup problems").arg(kProductName),
        lines.join(QLatin1Char('\n'))};
}
