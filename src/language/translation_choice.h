#pragma once

#include <QString>
#include <QStringList>

namespace quillmere {

// The translation to install, of those the program carries (named like "zh_CN"), for the user's
// UI languages in order of preference (such as "zh-SG" or "zh-Hant-TW"). A language is spoken when
// a translation has its language and its script, so that every Simplified Chinese locale reads the
// Simplified translation and a Traditional one does not; a translation for the same territory
// wins over another. An English or C choice, or none that is spoken, gives an empty text: the
// source texts.
QString choose_translation(const QStringList& ui_languages, const QStringList& translations);

}  // namespace quillmere
