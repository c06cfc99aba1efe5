#include "translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

bool InstallTranslator(QCoreApplication& application, const QLocale& locale) {
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return false;
        // "tallowick_de_AT" falls back to "tallowick_de".
        auto translator = std::make_unique<QTranslator>(&application);
        if (translator->load(QStringLiteral("tallowick_") + language.name(),
                             QStringLiteral(":/i18n"))) {
            QCoreApplication::installTranslator(translator.release());
            return true;
        }
    }
    return false;
}
