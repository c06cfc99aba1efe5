/*
 * Builds the English text of each history line from a name, the time as the caller formats it and,
 * for the failing lines, a reason appended after ": " by because. Each function is a single
 * concatenation with no checks on its arguments.
 */
#include "run_lines.h"

#include <QStringBuilder>
#include <QStringList>

namespace {
// The singular is used only for exactly 1: countOf(5, "copy", "copies") gives "5 copies", and
// countOf(1, ...) gives "1 copy".
QString countOf(int n, const char* one, const char* many) {
    return QString::number(n) % u' ' % QLatin1String(n == 1 ? one : many);
}

QString because(const QString& reason) {
    return QStringLiteral(": ") % reason;
}
} // namespace

namespace RunLine {
QString Saved(const QString& name, const QString& now) {
    return name % QStringLiteral(" was backup saved at ") % now;
}

QString NotBackedUp(const QString& name, const QString& now, const QString& reason) {
    return name % QStringLiteral(" was not backed up at ") % now % because(reason);
}

QString NotCreated(const QString& archive, const QString& now, const QString& reason) {
    return archive % QStringLiteral(" was not created at ") % now % because(reason);
}

QString CreatedWithWarnings(const QString& archive, const QString& now, const QString& warning) {
    return archive % QStringLiteral(" was created with warnings at ") % now % because(warning);
}

QString Restored(const QString& name, const QString& backup, const QString& now) {
    return name % QStringLiteral(" was restored from ") % backup % QStringLiteral(" at ") % now;
}

// Only limits above zero are named: with copies 5 and days 0 the line ends "(keeping 5 copies)",
// and with neither above zero the parentheses are empty.
QString Deleted(const QString& name, const QString& now, const CopyLimits& limits) {
    QStringList kept;
    if (limits.copies > 0)
        kept.append(countOf(limits.copies, "copy", "copies"));
    if (limits.days > 0)
        kept.append(countOf(limits.days, "day", "days"));
    return name % QStringLiteral(" was deleted at ") % now % QStringLiteral(" (keeping ") %
           kept.join(QStringLiteral(" / ")) % u')';
}

QString NotDeleted(const QString& name, const QString& now, const QString& reason) {
    return name % QStringLiteral(" was not deleted at ") % now % because(reason);
}
} // namespace RunLine
