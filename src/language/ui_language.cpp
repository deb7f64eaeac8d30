#include "language/ui_language.h"

#include "language/translation_choice.h"
#include "words/wording.h"

#include <QCoreApplication>
#include <QDir>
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

const QString RESOURCES = QStringLiteral(":/i18n");
const QString PREFIX = QStringLiteral("quillmere_");
const QString SUFFIX = QStringLiteral(".qm");

std::string look_up(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

// The languages of the translations built in, such as "zh_CN".
QStringList built_in_translations() {
    QStringList names;
    // Matched here rather than by a name filter, which QDir turns into a regular expression.
    for (const QString& file : QDir(RESOURCES).entryList()) {
        if (!file.startsWith(PREFIX, Qt::CaseInsensitive) ||
            !file.endsWith(SUFFIX, Qt::CaseInsensitive)) {
            continue;
        }
        names.append(file.mid(PREFIX.size(), file.size() - PREFIX.size() - SUFFIX.size()));
    }
    return names;
}

}  // namespace

QString install_ui_language(QCoreApplication& app) {
    register_translation_resources();
    QString chosen = choose_translation(QLocale::system().uiLanguages(), built_in_translations());
    if (chosen.isEmpty()) {
        return {};
    }
    auto* own = new QTranslator(&app);
    if (!own->load(PREFIX + chosen + SUFFIX, RESOURCES)) {
        delete own;
        return {};
    }
    app.installTranslator(own);
    // Qt's own texts (the message boxes' buttons, the entries' menus) in the same language,
    // when the system has them.
    auto* toolkit = new QTranslator(&app);
    if (toolkit->load(QLocale(chosen), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(toolkit);
    } else {
        delete toolkit;
    }
    words::install_lookup(&look_up);
    return chosen;
}

}  // namespace quillmere
