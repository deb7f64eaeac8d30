#pragma once

#include "settings/settings.h"

#include <QByteArray>

#include <string_view>

namespace quillmere::testing {

// Settings written as JSON text, the way test rows give them.
inline Settings settings_from(const QByteArray& json) {
    return Settings(SettingsMap::parse(std::string_view(json.constData(), json.size())));
}

}  // namespace quillmere::testing
