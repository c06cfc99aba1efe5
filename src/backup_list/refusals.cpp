/*
 * Gathers what an adding command could not add and turns it into one message. Each refusal raises
 * the total, is kept with its path while few have been kept, and is counted under its reason text.
 * message can therefore either name each path or give a count for each reason.
 */
#include "refusals.h"

#include "core/platform.h"

#include <QLocale>

namespace {
// More than this many refusals are counted rather than named: a box must fit on the screen.
constexpr qsizetype kMostNamed = 10;

QString badNameReason() {
    return Refusals::tr("it has bad characters in the filename");
}
} // namespace

bool HasBadFileName(const QString& path) {
    // A result of -1 from FileAttributes is taken to mean the name cannot be resolved.
    return FileAttributes(path) == -1;
}

void Refusals::add(const QString& path, const QString& reason) {
    ++m_count;
    if (m_named.size() <= kMostNamed)
        m_named.append({path, reason});
    // Reasons are compared as text. A new reason goes at the end, so counts keep the order in
    // which reasons first came.
    for (auto& [known, count] : m_perReason) {
        if (known == reason) {
            ++count;
            return;
        }
    }
    m_perReason.append({reason, 1});
}

void Refusals::addBadName(const QString& path) {
    add(path, badNameReason());
}

void Refusals::addBadNames(const QStringList& paths) {
    const QString reason = badNameReason();
    for (const QString& path : paths)
        add(path, reason);
}

void Refusals::addRefusedByList(const QList<BackupListModel::Refused>& refused) {
    for (const BackupListModel::Refused& each : refused)
        add(each.path, refusalReason(each.reason));
}

QString Refusals::message() const {
    QStringList parts;
    // Example: 12 refusals, 9 for bad characters and 3 for another reason, give a first line
    // counting 12 files, then one line per reason with 9 and with 3.
    if (m_count <= kMostNamed) {
        for (const Named& each : m_named)
            parts.append(tr("%1\r\rwas not added because %2.").arg(each.path, each.reason));
        return parts.join(QStringLiteral("\r\r"));
    }
    const QLocale locale;
    parts.append(tr("%1 files were not added:").arg(locale.toString(m_count)));
    for (const auto& [reason, count] : m_perReason)
        parts.append(tr("%1 because %2.").arg(locale.toString(count), reason));
    return parts.join(QLatin1Char('\r'));
}
