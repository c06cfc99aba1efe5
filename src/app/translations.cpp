#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace {
// Qt's own catalogue, for the texts of its dialogs and buttons. The texts of its files and
// processes stay English: they reach the history log's lines.
class QtDialogTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        for (const char* english : {"QIODevice", "QFile", "QFileDevice", "QSaveFile", "QProcess",
                                    "QLockFile", "QLocalSocket", "QLocalServer"}) {
            if (std::strcmp(context, english) == 0)
                return {};
        }
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};
} // namespace

bool InstallTranslator(QCoreApplication& application, const QLocale& locale) {
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return false;
        // "tallowick_de_AT" falls back to "tallowick_de".
        auto translator = std::make_unique<QTranslator>(&application);
        if (!translator->load(QStringLiteral("tallowick_") + language.name(),
                              QStringLiteral(":/i18n")))
            continue;
        QCoreApplication::installTranslator(translator.release());
        // Without Qt's catalogue (Debian's qt6-translations-l10n) its dialogs stay English.
        auto qtTranslator = std::make_unique<QtDialogTranslator>(&application);
        if (qtTranslator->load(QStringLiteral("qtbase_") + language.name(),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTranslator.release());
        return true;
    }
    return false;
}
