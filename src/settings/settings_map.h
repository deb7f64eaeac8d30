#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quillmere {

// The in-memory settings: a JSON object of the sixteen keys of DEFAULTS, in DEFAULTS order.
// Values keep the JSON kind they were found with, so that writing them back keeps it too.
using SettingsMap = nlohmann::ordered_json;

inline constexpr std::string_view SETTINGS_FILE = "deepseek_settings.json";
inline constexpr std::string_view DEFAULT_HERMES_URL = "http://127.0.0.1:9119";
inline constexpr std::string_view DEFAULT_MODEL = "deepseek-v4-flash";

// The sixteen keys with their defaults, in the order of the written file.
const SettingsMap& DEFAULTS();

// Reads a setting as a number: JSON numbers as they are, booleans as 1 or 0, text holding a
// decimal number (blanks around it allowed) as that number; anything else, or a missing key,
// gives the fallback.
double _num(const SettingsMap& settings, std::string_view key, double fallback);

// Reads a text setting; a value that is not text counts as the fallback.
std::string text_setting(const SettingsMap& settings, std::string_view key,
                         std::string_view fallback = {});

}  // namespace quillmere
