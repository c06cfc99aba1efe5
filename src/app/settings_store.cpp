#include "settings_store.h"

#include "failure.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include <limits>

namespace {
const QString kGroup = QStringLiteral("Tallowick/");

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

FileBytes readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    FileBytes read{file.readAll(), {}};
    if (file.error() != QFileDevice::NoError)
        read.error = file.errorString();
    return read;
}

// Writes bytes, with the original's permissions, to a new name beside the original; returns
// that name, or empty with the reason in error.
QString copyAside(const QString& original, const QByteArray& bytes, QString& error) {
    const QString stem = original + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    // Whole or not at all, and on the disk before the original is replaced.
    QSaveFile copy(aside);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() ||
        !copy.setPermissions(QFile::permissions(original)) || !copy.commit()) {
        error = copy.errorString();
        return {};
    }
    return aside;
}
} // namespace

SettingsStore::SettingsStore()
    : m_settings(openSettings()) {
    switch (m_settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        holdInMemory(QStringLiteral("Tallowick cannot read its settings file\n%1\n(%2)\n\nThe "
                                    "file is left as it is. Default settings are in use; changes "
                                    "made now are not saved.")
                         .arg(fileName(), readBytes(fileName()).error));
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
        QStringLiteral("Tallowick could not read all of its settings file\n%1\n\n").arg(file);
    const FileBytes original = readBytes(file);
    QString error = original.error;
    const QString aside = error.isEmpty() ? copyAside(file, original.bytes, error) : QString();
    if (aside.isEmpty()) {
        holdInMemory(unreadable +
                     QStringLiteral("It could not be copied aside (%1), so it is left as it is. "
                                    "The settings that could be read are in use; changes made "
                                    "now are not saved.")
                         .arg(error));
        return;
    }
    // Writing again drops the lines QSettings could not parse and keeps every value it read.
    const QStringList keys = m_settings->allKeys();
    if (keys.isEmpty()) {
        QFile::remove(file);
    } else {
        for (const QString& key : keys)
            m_settings->setValue(key, m_settings->value(key));
        m_settings->sync();
    }
    // A QSettings keeps its first error for good; a fresh one tells whether the new file is good.
    const bool replaced =
        keys.isEmpty() ? !QFileInfo::exists(file) : readBytes(file).bytes != original.bytes;
    m_settings = openSettings();
    const QString copied = QStringLiteral("It was copied unchanged to\n%1\n\n").arg(aside);
    if (!replaced || m_settings->status() != QSettings::NoError) {
        holdInMemory(unreadable + copied +
                     QStringLiteral("It could not be replaced by a readable file, so it is left "
                                    "as it is. The settings that could be read are in use; "
                                    "changes made now are not saved."));
        return;
    }
    m_startUpProblem = unreadable + copied +
                       QStringLiteral("The settings that could be read are kept; the others are "
                                      "back to their defaults.");
}

void SettingsStore::holdInMemory(const QString& problem) {
    m_inMemoryOnly = true;
    m_startUpProblem = problem;
}

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
    if (const auto unsaved = m_unsaved.constFind(key); unsaved != m_unsaved.cend())
        return *unsaved;
    // Another running copy may have written since; pick up its changes.
    m_settings->sync();
    const QVariant value = m_settings->value(kGroup + key);
    if (!value.isValid())
        return defaultValue;
    // A hand-edited INI value with an unquoted comma comes back as a list.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool SettingsStore::contains(const QString& key) const {
    return m_unsaved.contains(key) || m_settings->contains(kGroup + key);
}

void SettingsStore::write(const QString& key, const QString& text) {
    if (m_inMemoryOnly) {
        m_unsaved.insert(key, text);
        return;
    }
    // A file spoilt since start-up is not written either: writing drops what cannot be parsed.
    m_settings->sync();
    m_settings->allKeys();
    if (m_settings->status() == QSettings::FormatError)
        throw Failure(QStringLiteral("Could not save the setting \"%1\": %2 is not a valid "
                                     "settings file; it is left as it is")
                          .arg(key, m_settings->fileName()));
    m_settings->setValue(kGroup + key, text);
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw Failure(QStringLiteral("Could not save the setting \"%1\": %2 cannot be written")
                          .arg(key, QFileInfo(m_settings->fileName()).absoluteFilePath()));
    case QSettings::FormatError:
        throw Failure(QStringLiteral("Could not save the setting \"%1\": %2 is not a valid "
                                     "settings file")
                          .arg(key, m_settings->fileName()));
    }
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
            QStringLiteral("Type mismatch: \"%1\" is not a whole number").arg(shortened(text)));
    bool fits = false;
    const qlonglong value = trimmed.toLongLong(&fits);
    if (!fits || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        throw Failure(
            QStringLiteral("Overflow: %1 is outside -32768 to 32767").arg(shortened(trimmed)));
    return static_cast<qint16>(value);
}
