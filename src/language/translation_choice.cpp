/*
 * Goes through the user's languages in order and stops at the first that is English or C, or that
 * shares language and script with a translation.
 */
#include "language/translation_choice.h"

#include <QLocale>

namespace quillmere {
namespace {

bool same_writing(const QLocale& wanted, const QLocale& offered) {
    return wanted.language() == offered.language() && wanted.script() == offered.script();
}

}  // namespace

QString choose_translation(const QStringList& ui_languages, const QStringList& translations) {
    for (const QString& name : ui_languages) {
        // QLocale fills in the likely script and territory: "zh-SG" is Simplified, "zh-Hant" is
        // Taiwan's Traditional.
        const QLocale wanted(name);
        // English ends the search instead of being skipped: "en" before "zh-CN" gives an empty
        // text even when "zh_CN" is offered.
        if (wanted.language() == QLocale::English || name == QLatin1String("C") ||
            name == QLatin1String("POSIX")) {
            return {};
        }
        QString same_script;
        for (const QString& translation : translations) {
            const QLocale offered(translation);
            if (!same_writing(wanted, offered)) {
                continue;
            }
            if (offered.territory() == wanted.territory()) {
                return translation;
            }
            // The first match is only kept in reserve, since a later translation may fit the
            // territory: "zh-SG" settles for "zh_CN" once none does.
            if (same_script.isEmpty()) {
                same_script = translation;
            }
        }
        if (!same_script.isEmpty()) {
            return same_script;
        }
    }
    return {};
}

}  // namespace quillmere
