#pragma once

#include <QString>

class QCoreApplication;

namespace quillmere {

// Installs the program's translation, and Qt's own for its dialogs, for the first of the user's
// UI languages (QLocale::system().uiLanguages(), which follow LANGUAGE and LANG) that the program
// speaks, as choose_translation picks it. English is the source: an English first choice, or none
// the program speaks, keeps every text as written.
// Returns the translation installed, such as "zh_CN", or an empty text for English.
QString install_ui_language(QCoreApplication& app);

}  // namespace quillmere
