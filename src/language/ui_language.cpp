#include "language/ui_language.h"

#include "words/wording.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <string>

// The compiled translations live in a static library: this reference keeps them linked in.
static void register_translation_resources() {
    Q_INIT_RESOURCE(quillmere_translations);
}

namespace quillmere {
namespace {

std::string look_up(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

}  // namespace

QString install_ui_language(QCoreApplication& app) {
    register_translation_resources();
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QLocale locale(name);
        if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
            return {};
        }
        auto* own = new QTranslator(&app);
        if (!own->load(locale, QStringLiteral("quillmere"), QStringLiteral("_"),
                       QStringLiteral(":/i18n"))) {
            delete own;
            continue;
        }
        app.installTranslator(own);
        // Qt's own texts (the message boxes' buttons, the entries' menus) in the same language,
        // when the system has them.
        auto* toolkit = new QTranslator(&app);
        if (toolkit->load(QLocale(own->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            app.installTranslator(toolkit);
        } else {
            delete toolkit;
        }
        words::install_lookup(&look_up);
        return own->language();
    }
    return {};
}

}  // namespace quillmere
