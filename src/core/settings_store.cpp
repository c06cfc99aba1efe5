#include "settings_store.h"

#include "failure.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <limits>

namespace {
const QString kGroup = QStringLiteral("Tallowick/");

QString shortened(const QString& text) {
    constexpr int kMax = 40;
    return text.size() <= kMax ? text : text.left(kMax) + QStringLiteral("...");
}
} // namespace

SettingsStore::SettingsStore()
    : m_settings(
          std::make_unique<QSettings>(QStringLiteral("Quennel"), QStringLiteral("Tallowick"))) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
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
    return m_settings->contains(kGroup + key);
}

void SettingsStore::write(const QString& key, const QString& text) {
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
