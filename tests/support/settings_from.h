#pragma once

#include "settings/settings_map.h"

#include <QByteArray>

#include <string_view>

namespace quillmere::testing {

// A settings mapping written as JSON text, the way test rows give it.
inline SettingsMap settings_from(const QByteArray& json) {
    return SettingsMap::parse(std::string_view(json.constData(), json.size()));
}

}  // namespace quillmere::testing
