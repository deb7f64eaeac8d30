#pragma once

// The keys of the settings file, each spelt here and nowhere else, in the file's order. Only the
// code of src/settings uses them: everything else reads and writes the settings through
// Settings (settings/settings.h), whose functions are named for the keys, so that a misspelt key
// does not compile.
namespace quillmere::setting_keys {

inline constexpr const char* USERNAME = "username";
inline constexpr const char* TOKEN = "token";
inline constexpr const char* SPEND_ALLOCATION = "spend_allocation";
inline constexpr const char* CURRENT_BALANCE = "current_balance";
inline constexpr const char* STARTING_BALANCE = "starting_balance";
inline constexpr const char* CURRENCY = "currency";
inline constexpr const char* ALERT_THRESHOLD = "alert_threshold";
inline constexpr const char* MODEL = "model";
inline constexpr const char* OUTPUT_SHARE = "output_share";
inline constexpr const char* CACHE_HIT_SHARE = "cache_hit_share";
inline constexpr const char* HERMES_URL = "hermes_url";
inline constexpr const char* SESSION_STARTED = "session_started";
inline constexpr const char* HERMES_SESSIONS = "hermes_sessions";
inline constexpr const char* CALIB_TOKENS = "calib_tokens";
inline constexpr const char* CALIB_TOPUPS = "calib_topups";
inline constexpr const char* CALIB_RATE = "calib_rate";

}  // namespace quillmere::setting_keys
