/*
 * Turns the English reasons a run gives back into the person's language. Each known reason becomes
 * an anchored pattern once, with its "%n" placeholders as capturing groups. ShownReason tries the
 * patterns in order, translates each captured argument in its turn, and puts the translated
 * arguments into the translated wording. Text that matches no pattern, and the names or paths
 * outside known wording, come back unchanged.
 */
#include "shown_reason.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

namespace {
// Every reason the backup floor gives, as it words it; "%1" stands for a name, a number or, at
// the end after ": ", a reason of its own.
constexpr const char* kReasons[] = {
    QT_TRANSLATE_NOOP("RunReason", "source file not found"),
    QT_TRANSLATE_NOOP("RunReason", "not a regular file"),
    QT_TRANSLATE_NOOP("RunReason", "no destination chosen"),
    QT_TRANSLATE_NOOP("RunReason", "no date stamp form chosen"),
    QT_TRANSLATE_NOOP("RunReason", "destination folder not found"),
    QT_TRANSLATE_NOOP("RunReason", "the backup was stopped"),
    QT_TRANSLATE_NOOP("RunReason", "the source file kept changing during the copy"),
    QT_TRANSLATE_NOOP("RunReason", "the source file kept changing while it was packed"),
    QT_TRANSLATE_NOOP("RunReason", "every numbered backup name is taken"),
    QT_TRANSLATE_NOOP("RunReason", "every numbered archive name is taken"),
    QT_TRANSLATE_NOOP("RunReason", "every numbered name is taken"),
    QT_TRANSLATE_NOOP("RunReason", "the archiver 7za was not found"),
    QT_TRANSLATE_NOOP("RunReason", "the archiver could not be started: %1"),
    QT_TRANSLATE_NOOP("RunReason", "the archiver ended abnormally"),
    QT_TRANSLATE_NOOP("RunReason", "the archiver warned"),
    QT_TRANSLATE_NOOP("RunReason", "the archiver ended with code %1"),
    QT_TRANSLATE_NOOP("RunReason", "it is not a readable zip archive"),
    QT_TRANSLATE_NOOP("RunReason", "the work folder %1 could not be created"),
    QT_TRANSLATE_NOOP("RunReason", "the work folder's lock %1 could not be made"),
    QT_TRANSLATE_NOOP("RunReason", "another running copy of Tallowick is using the work folder"),
    QT_TRANSLATE_NOOP("RunReason", "none of the files could be gathered"),
    QT_TRANSLATE_NOOP("RunReason", "the folder %1 could not be created"),
    QT_TRANSLATE_NOOP("RunReason", "the new archive was not usable: %1"),
    QT_TRANSLATE_NOOP("RunReason", "the new archive does not hold the files it should"),
    QT_TRANSLATE_NOOP("RunReason", "no usable temporary folder"),
    QT_TRANSLATE_NOOP("RunReason", "no usable temporary folder to unpack the member in"),
    QT_TRANSLATE_NOOP("RunReason", "the folder %1 does not exist"),
    QT_TRANSLATE_NOOP("RunReason", "the archive %1 no longer exists"),
    QT_TRANSLATE_NOOP("RunReason", "the backup %1 no longer exists"),
    QT_TRANSLATE_NOOP("RunReason", "the backup %1 is not a regular file"),
    QT_TRANSLATE_NOOP("RunReason", "the backup %1 changed since it was listed"),
    QT_TRANSLATE_NOOP("RunReason", "the current content of %1 could not be kept: %2"),
    QT_TRANSLATE_NOOP("RunReason", "%1 exists already"),
    QT_TRANSLATE_NOOP("RunReason", "%1 is not a regular file"),
    QT_TRANSLATE_NOOP("RunReason", "%1 changed while it was read"),
    QT_TRANSLATE_NOOP("RunReason", "%1 could not be unpacked from %2: %3"),
};

// english is both the text the pattern was made from and the key handed to translate under the
// "RunReason" context.
struct Pattern {
    const char* english;
    QRegularExpression match;
};

// Each reason as a pattern whose groups take its arguments; the fixed ones first, so a reason
// with an argument never swallows a whole fixed one.
const std::vector<Pattern>& Patterns() {
    // Built on the first call only; later calls reuse the same list.
    static const std::vector<Pattern> patterns = [] {
        std::vector<Pattern> fixed, withArguments;
        for (const char* english : kReasons) {
            // Splitting on "%" and one digit turns "%1 could not be unpacked from %2: %3" into "",
            // " could not be unpacked from ", ": " and "". Escaped and joined with "(.*)", that is
            // "(.*) could not be unpacked from (.*): (.*)".
            const QStringList pieces =
                QString::fromLatin1(english).split(QRegularExpression(QStringLiteral("%\\d")));
            QStringList escaped;
            for (const QString& piece : pieces)
                escaped << QRegularExpression::escape(piece);
            const QString pattern = escaped.join(QStringLiteral("(.*)"));
            (pieces.size() > 1 ? withArguments : fixed)
                .push_back(
                    {english, QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                                 QRegularExpression::DotMatchesEverythingOption)});
        }
        // Fixed patterns stay in kReasons order ahead of all patterns with arguments, so a match
        // on a fixed wording is found first.
        fixed.insert(fixed.end(), withArguments.begin(), withArguments.end());
        return fixed;
    }();
    return patterns;
}
// text with "%1", "%2"... replaced by the arguments in one pass, so an argument that holds a
// "%2" of its own keeps it.
QString Filled(const QString& text, const QStringList& arguments) {
    QString filled;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // digitValue is -1 for a character that is not a digit, so such a "%" is copied as it is.
        const int number = at + 1 < text.size() ? text.at(at + 1).digitValue() : -1;
        if (text.at(at) == u'%' && number >= 1 && number <= arguments.size()) {
            filled += arguments.at(number - 1);
            ++at;
        } else {
            filled += text.at(at);
        }
    }
    return filled;
}
} // namespace

// For example, "the new archive was not usable: it is not a readable zip archive" matches the "%1"
// pattern. The captured tail matches a fixed reason and is translated before being filled in. Each
// pattern with arguments has literal text, so a capture is shorter than the reason and the
// recursion ends.
QString ShownReason(const QString& reason) {
    for (const Pattern& pattern : Patterns()) {
        const QRegularExpressionMatch match = pattern.match.match(reason);
        if (!match.hasMatch())
            continue;
        // An argument may be a reason in its turn ("not usable: it is not a readable ...").
        QStringList arguments;
        // Every group is "(.*)", which always takes part in a match, so each placeholder yields
        // one argument, possibly empty.
        for (int argument = 1; argument <= match.lastCapturedIndex(); ++argument)
            arguments << ShownReason(match.captured(argument));
        // The strings in kReasons are only marked for translation, and are translated here under
        // the same "RunReason" context.
        return Filled(QCoreApplication::translate("RunReason", pattern.english), arguments);
    }
    // Unknown text, such as a system or archiver message, is returned as given.
    return reason;
}
