#include "settings_store.h"

#include "failure.h"
#include "ini_text.h"
#include "platform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <limits>
#include <optional>

namespace {
const QString kGroup = QStringLiteral("Tallowick/");
// Long enough for another running copy to write the file.
constexpr int kLockPatienceMs = 5000;
// What a settings file may need beyond its own size while it is written anew: one block.
constexpr qint64 kRoomToWrite = 4096;

QString shortened(const QString& text) {
    constexpr int kMax = 40;
    return text.size() <= kMax ? text : text.left(kMax) + QStringLiteral("...");
}

std::unique_ptr<QSettings> openSettings() {
    auto settings =
        std::make_unique<QSettings>(QStringLiteral("Quennel"), QStringLiteral("Tallowick"));
    // QSettings parses a section only when it is first used: parse them all now, so that a
    // line it cannot parse shows before anything is written.
    settings->allKeys();
    return settings;
}

struct FileBytes {
    QByteArray bytes;
    QString error; // empty when the bytes were read
};

// QSettings does not say why it could not write a file. A full disk is the reason a person
// can act on, and the one told: where the folder of file has less room than bytesNeeded.
QString whyNotWritten(const QString& file, qint64 bytesNeeded) {
    const QStorageInfo storage(QFileInfo(file).absolutePath());
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < bytesNeeded)
        return DiskFullText();
    return {};
}

FileBytes readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    FileBytes read{file.readAll(), {}};
    if (file.error() != QFileDevice::NoError)
        read.error = file.errorString();
    return read;
}

// Replaces or creates path with exactly bytes, whole or not at all; false with the reason in
// error when it could not.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& error,
                std::optional<QFileDevice::Permissions> permissions = {}) {
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only when the file is closed goes unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || (permissions && !file.setPermissions(*permissions)) ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    const FileBytes written = readBytes(path);
    if (!written.error.isEmpty() || written.bytes != bytes) {
        error = written.error.isEmpty() ? SettingsStore::tr("it did not read back the same")
                                        : written.error;
        return false;
    }
    return true;
}

// Copies bytes, with the original's permissions, to a new name beside the original; returns
// that name, or empty with the reason in error.
QString copyAside(const QString& original, const QByteArray& bytes, QString& error) {
    const QString stem = original + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    if (writeWhole(aside, bytes, error, QFile::permissions(original)))
        return aside;
    // A copy that is not known to be whole would mislead; one that stays is named.
    if (!QFile::remove(aside) && QFileInfo::exists(aside))
        error += SettingsStore::tr("; a copy that may not be whole is at %1").arg(aside);
    return {};
}

// The text of a settings file holding exactly the values of from, or nothing with the reason
// in error. QSettings writes it, in a scratch folder beside file.
std::optional<QByteArray> settingsText(const QSettings& from, const QString& file, QString& error) {
    const QStringList keys = from.allKeys();
    if (keys.isEmpty())
        return QByteArray();
    QTemporaryDir scratch(file + QStringLiteral("-XXXXXX"));
    if (!scratch.isValid()) {
        error = scratch.errorString();
        return std::nullopt;
    }
    const QString written = scratch.filePath(QStringLiteral("written.conf"));
    {
        QSettings fresh(written, QSettings::IniFormat);
        for (const QString& key : keys)
            fresh.setValue(key, from.value(key));
        fresh.sync();
        if (fresh.status() != QSettings::NoError) {
            error = whyNotWritten(written, QFileInfo(file).size() + kRoomToWrite);
            if (error.isEmpty())
                error = SettingsStore::tr("a new file could not be written");
            return std::nullopt;
        }
    }
    FileBytes text = readBytes(written);
    if (!text.error.isEmpty()) {
        error = text.error;
        return std::nullopt;
    }
    return text.bytes;
}

QString cannotRead(const QString& file, const QString& reason) {
    return SettingsStore::tr("Tallowick cannot read its settings file\n%1\n%2\nThe file is left as "
                             "it is. Default settings are in use; changes made now are not saved.")
        .arg(file,
             reason.isEmpty() ? QString() : QLatin1Char('(') + reason + QStringLiteral(")\n"));
}
} // namespace

SettingsStore::SettingsStore()
    : m_settings(openSettings()) {
    const QString file = fileName();
    m_known = stampOf(file);
    switch (m_settings->status()) {
    case QSettings::NoError: {
        // A read that fails leaves QSettings empty and without an error: its next write would
        // replace the file with the one value written.
        if (!m_settings->allKeys().isEmpty() || !QFileInfo::exists(file))
            return;
        const FileBytes onDisk = readBytes(file);
        if (onDisk.error.isEmpty() && !onDisk.bytes.contains('='))
            return;
        holdInMemory(cannotRead(file, onDisk.error));
        return;
    }
    case QSettings::AccessError:
        holdInMemory(cannotRead(file, readBytes(file).error));
        return;
    case QSettings::FormatError:
        keepUnparsedFile();
        return;
    }
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::keepUnparsedFile() {
    const QString file = fileName();
    const QString unreadable =
        tr("Tallowick could not read all of its settings file\n%1\n\n").arg(file);
    const QString inMemory =
        tr("The settings that could be read are in use; changes made now are not saved.");
    const FileBytes original = readBytes(file);
    QString error = original.error;
    const QString aside = error.isEmpty() ? copyAside(file, original.bytes, error) : QString();
    if (aside.isEmpty()) {
        holdInMemory(unreadable +
                     tr("It could not be copied aside (%1), so it is left as it is. ").arg(error) +
                     inMemory);
        return;
    }
    const QString copied = tr("It was copied unchanged to\n%1\n\n").arg(aside);
    // Written anew, the file keeps every value QSettings read and none of what it could not.
    // This QSettings itself never writes it: it keeps its first error for good.
    const std::optional<QByteArray> text = settingsText(*m_settings, file, error);
    if (!text || !writeWhole(file, *text, error)) {
        const FileBytes now = readBytes(file);
        const bool untouched = now.error.isEmpty() && now.bytes == original.bytes;
        holdInMemory(unreadable + copied +
                     (untouched ? tr("It could not be replaced by a readable file "
                                     "(%1), so it is left as it is. ")
                                      .arg(error)
                                : QString()) +
                     inMemory);
        return;
    }
    auto replacement = openSettings();
    if (replacement->status() != QSettings::NoError ||
        replacement->allKeys().size() != m_settings->allKeys().size()) {
        holdInMemory(unreadable + copied + inMemory);
        return;
    }
    m_settings = std::move(replacement);
    m_known = stampOf(file);
    m_startUpProblem = unreadable + copied +
                       tr("The settings that could be read are kept; the others are "
                          "back to their defaults.");
}

void SettingsStore::holdInMemory(const QString& problem) {
    m_inMemoryOnly = true;
    m_startUpProblem = problem;
}

SettingsStore::FileStamp SettingsStore::stampOf(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch(),
            info.metadataChangeTime().toMSecsSinceEpoch()};
}

bool SettingsStore::pickUpChanges() const {
    const FileStamp now = stampOf(fileName());
    if (now.size >= 0 && now == m_known)
        return false;
    // Another running copy may have written since: its file holds what was written in place.
    m_settings->sync();
    m_writtenInPlace.clear();
    m_known = now;
    return true;
}

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
    if (const auto unsaved = m_unsaved.constFind(key); unsaved != m_unsaved.cend())
        return *unsaved;
    if (!m_inMemoryOnly)
        pickUpChanges();
    if (const auto written = m_writtenInPlace.constFind(key); written != m_writtenInPlace.cend())
        return *written;
    const QVariant value = m_settings->value(kGroup + key);
    if (!value.isValid())
        return defaultValue;
    // A hand-edited INI value with an unquoted comma comes back as a list.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool SettingsStore::contains(const QString& key) const {
    return m_unsaved.contains(key) || m_writtenInPlace.contains(key) ||
           m_settings->contains(kGroup + key);
}

void SettingsStore::write(const QString& key, const QString& text) {
    if (m_inMemoryOnly) {
        m_unsaved.insert(key, text);
        return;
    }
    // A file spoilt since start-up is not written either: writing drops what cannot be parsed.
    // Each section is parsed when first used: all of them now, so that such a line shows.
    if (pickUpChanges())
        m_settings->allKeys();
    if (m_settings->status() == QSettings::FormatError)
        throw Failure(tr("Could not save the setting \"%1\": %2 is not a valid "
                         "settings file; it is left as it is")
                          .arg(key, m_settings->fileName()));
    // After a write that failed, QSettings may still hold the value to write: it is written
    // again then.
    if (m_settings->status() == QSettings::NoError && contains(key) && read(key) == text)
        return;
    if (writeInPlace(key, text))
        return;
    // QSettings reads the file again before it writes it only when it sees it changed, which
    // it cannot see to the millisecond: what was written in place goes in with it.
    for (auto written = m_writtenInPlace.cbegin(); written != m_writtenInPlace.cend(); ++written)
        m_settings->setValue(kGroup + written.key(), written.value());
    m_settings->setValue(kGroup + key, text);
    m_settings->sync();
    m_writtenInPlace.clear();
    m_known = stampOf(fileName());
    QSettings::Status status = m_settings->status();
    // On a full disk QSettings can leave a new file empty and report no error.
    const QFileInfo written(fileName());
    if (status == QSettings::NoError && written.isFile() && written.size() == 0)
        status = QSettings::AccessError;
    switch (status) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError: {
        const QString file = QFileInfo(m_settings->fileName()).absoluteFilePath();
        const QString why =
            whyNotWritten(file, QFileInfo(file).size() + key.size() + text.size() + kRoomToWrite);
        if (why.isEmpty())
            throw Failure(
                tr("Could not save the setting \"%1\": %2 cannot be written").arg(key, file));
        throw Failure(
            tr("Could not save the setting \"%1\": %2 cannot be written (%3)").arg(key, file, why));
    }
    case QSettings::FormatError:
        throw Failure(tr("Could not save the setting \"%1\": %2 is not a valid "
                         "settings file")
                          .arg(key, m_settings->fileName()));
    }
}

bool SettingsStore::writeInPlace(const QString& key, const QString& text) {
    const QString file = fileName();
    const std::optional<QByteArray> line = IniValueLine(key, text);
    // Where the settings live in the system's registry, there is no text.
    if (!line || !QFileInfo(file).isFile())
        return false;
    // The lock QSettings takes to write the file.
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockPatienceMs) || stampOf(file) != m_known)
        return false;
    const FileBytes current = readBytes(file);
    if (!current.error.isEmpty())
        return false;
    const std::optional<QByteArray> edited =
        WithIniValueLine(current.bytes, kGroup.chopped(1), key, *line);
    if (!edited)
        return false;
    QString error;
    if (!writeWhole(file, *edited, error))
        throw Failure(tr("Could not save the setting \"%1\": %2 cannot be written (%3)")
                          .arg(key, QFileInfo(file).absoluteFilePath(), error));
    m_known = stampOf(file);
    m_writtenInPlace.insert(key, text);
    return true;
}

QString SettingsStore::fileName() const {
    return m_settings->fileName();
}

qint16 toWholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    bool isNumber = !trimmed.isEmpty();
    for (int i = 0; isNumber && i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        isNumber = c.isDigit() && c.unicode() < 128;
        if (!isNumber && i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')))
            isNumber = trimmed.size() > 1;
    }
    if (!isNumber)
        throw Failure(
            SettingsStore::tr("Type mismatch: \"%1\" is not a whole number").arg(shortened(text)));
    bool fits = false;
    const qlonglong value = trimmed.toLongLong(&fits);
    if (!fits || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        throw Failure(
            SettingsStore::tr("Overflow: %1 is outside -32768 to 32767").arg(shortened(trimmed)));
    return static_cast<qint16>(value);
}
