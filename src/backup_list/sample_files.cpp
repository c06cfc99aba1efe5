/*
 * Keeps a scrambled record of the sample folder's files in the settings, and later adds the
 * recorded files that still exist to the backup list. RecordSampleFiles lists the folder, joins
 * the full paths with '|' and stores them through ScrambleSnapshot. LoadSampleFiles reverses this
 * and splits on '|'. When the program's sample folder exists but cannot be written, it lists a
 * per-user copy of each file instead. Refusals from copying or from the list are shown in one
 * message, before the offer to open the folder.
 */
#include "sample_files.h"

#include "backup_list_model.h"
#include "core/dialogs.h"
#include "core/path_routines.h"
#include "core/product_name.h"
#include "core/settings_store.h"
#include "folder_scan.h"
#include "refusals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {
constexpr QChar kSeparator = separatorOf(PathStyle::Native);
constexpr QChar kPieceSeparator = u'|';

int code(char byte) {
    return static_cast<unsigned char>(byte);
}
} // namespace

QByteArray ScrambleText(QByteArrayView text, QByteArrayView key) {
    if (key.isEmpty())
        return text.toByteArray();
    QByteArray result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: text byte 200 with key byte 100 gives 300, stored as 45. Unscrambling gives 45
        // - 100 = -55, raised by 255 to 200. The key repeats every key.size() bytes.
        int value = code(text[i]) + code(key[i % key.size()]);
        if (value > 255)
            value -= 255;
        result[i] = static_cast<char>(value);
    }
    return result;
}

QByteArray UnscrambleText(QByteArrayView text, QByteArrayView key) {
    if (key.isEmpty())
        return text.toByteArray();
    QByteArray result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        int value = code(text[i]) - code(key[i % key.size()]);
        // A text byte 0 comes back as 255, because any result below 1 is raised by 255; this is
        // why only bytes 1..255 round-trip.
        if (value < 1)
            value += 255;
        result[i] = static_cast<char>(value);
    }
    return result;
}

QString ScrambleSnapshot(const QString& text) {
    // fromLatin1 turns each byte into one character, and toLatin1 in UnscrambleSnapshot turns each
    // back, so the scrambled bytes come through a QString unchanged.
    return QString::fromLatin1(ScrambleText(text.toUtf8(), kScrambleKey));
}

QString UnscrambleSnapshot(const QString& stored) {
    return QString::fromUtf8(UnscrambleText(stored.toLatin1(), kScrambleKey));
}

QString SampleFolder(const QString& programFolder) {
    return programFolder + kSeparator + QStringLiteral("Samples");
}

void RecordSampleFiles(const QString& programFolder, SettingsStore& settings) {
    const QString folder = SampleFolder(programFolder);
    QStringList paths;
    // ListFolderFiles gives names only, so each is joined to the folder to record a full path.
    for (const QString& name : ListFolderFiles(folder, QStringLiteral("*.*")))
        paths.append(folder + kSeparator + name);
    settings.write(Settings::Snapshot, ScrambleSnapshot(paths.join(kPieceSeparator)));
}

QString UserSampleFolder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/tallowick/Samples"));
}

namespace {
// The user's copy of the sample file; an earlier copy stays as the user may have changed it.
// Empty with reason set when no copy can be made.
QString UserCopy(const QString& sample, QString& reason) {
    const QString folder = UserSampleFolder();
    const QString copy = folder + kSeparator + QFileInfo(sample).fileName();
    // An existing copy is returned untouched, so no copy is attempted and the user's changes to it
    // are kept.
    if (IsExistingFile(copy))
        return copy;
    // mkpath also succeeds when the folder already exists, so a failure here means it cannot be
    // made.
    if (!QDir().mkpath(folder)) {
        reason =
            QCoreApplication::translate("SampleFiles", "the folder %1 cannot be made").arg(folder);
        return {};
    }
    QFile source(sample);
    if (!source.copy(copy)) {
        reason = QCoreApplication::translate("SampleFiles", "it cannot be copied to %1: %2")
                     .arg(folder, source.errorString());
        return {};
    }
    return copy;
}
} // namespace

bool IsInList(const BackupListModel& list, const QString& text) {
    return list.contains(text);
}

void LoadSampleFiles(BackupListModel& list, SettingsStore& settings, Dialogs& dialogs,
                     const QString& programFolder) {
    const QString stored = settings.read(Settings::Snapshot);
    // Backups go beside their files by default, and an installed program's folder is not the
    // user's to write.
    const QFileInfo programSamples(SampleFolder(programFolder));
    // Copies are listed only when the program's sample folder exists and is not writable. A
    // missing folder keeps the recorded paths as they are.
    const bool listCopies = programSamples.isDir() && !programSamples.isWritable();
    Refusals refused;
    if (!stored.isEmpty()) {
        for (const QString& recorded : UnscrambleSnapshot(stored).split(kPieceSeparator)) {
            // A recorded path that no longer exists is skipped without a refusal.
            if (!IsExistingFile(recorded))
                continue;
            QString piece = recorded;
            if (listCopies) {
                QString reason;
                piece = UserCopy(recorded, reason);
                if (piece.isEmpty()) {
                    refused.add(recorded, reason);
                    continue;
                }
            }
            // Entries already in the list are skipped before AddBackupEntry, so loading the
            // samples twice adds nothing and reports nothing for them.
            if (IsInList(list, piece))
                continue;
            const AddRefusal refusal = list.AddBackupEntry(piece);
            if (refusal != AddRefusal::None)
                refused.add(piece, refusalReason(refusal));
        }
    }
    if (!refused.isEmpty())
        dialogs.showMessage(refused.message(), ApplicationTitle());
    // The offer is made whether or not anything was added.
    if (dialogs.askYesNo(QCoreApplication::translate(
                             "SampleFiles",
                             "Would you like this software to open the folder where these sample "
                             "files are stored (so that you can view them before working with "
                             "them)?"),
                         ApplicationTitle())) {
        // The folder offered matches the kind of path listed: the user's folder whenever copies
        // were called for.
        const QString folder = listCopies ? UserSampleFolder() : SampleFolder(programFolder);
        dialogs.openInDesktop(
            folder,
            QCoreApplication::translate("SampleFiles", "The folder \"%1\" could not be opened: "
                                                       "no application of this desktop opened it.")
                .arg(folder));
    }
}
