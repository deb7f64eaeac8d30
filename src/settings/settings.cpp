/*
 * Turns the named settings functions into lookups and writes on one JSON mapping. Number and text
 * reads hand their key and fallback to the shared reading rules, while the texts for entries
 * bypass those rules and show the value as stored. Reads leave the mapping unchanged, so a
 * fallback is not added to it. Writes meet in one helper, where the argument's C++ type settles
 * the JSON kind.
 */
#include "settings/settings.h"

#include "settings/setting_keys.h"
#include "settings/settings_json.h"

namespace quillmere {
namespace {

// A string is returned bare because dump() would put it in quotes. A stored null comes out as
// "null".
std::string value_text(const SettingsMap& value) {
    switch (value.type()) {
        case SettingsMap::value_t::string:
            return value.get<std::string>();
        case SettingsMap::value_t::number_float:
            // 1200.0 has the digits "12" with four places before the point, so two zeros and ".0"
            // are added: "1200.0". A whole number takes the default branch instead and gives
            // "1200".
            return format_double(value.get<double>());
        default:
            return value.dump();
    }
}

}  // namespace

using namespace setting_keys;

// Out of line, so that it is not implicitly noexcept: clang-tidy's exception-escape check finds
// calls that may throw inside the mapping's default constructor.
Settings::Settings() = default;

std::string Settings::username() const {
    return text(USERNAME);
}

std::string Settings::token() const {
    return text(TOKEN);
}

double Settings::spend_allocation() const {
    return number(SPEND_ALLOCATION, 20.0);
}

double Settings::current_balance() const {
    return number(CURRENT_BALANCE, 0.0);
}

double Settings::starting_balance(double fallback) const {
    return number(STARTING_BALANCE, fallback);
}

std::string Settings::currency() const {
    return text(CURRENCY, "USD");
}

double Settings::alert_threshold() const {
    return number(ALERT_THRESHOLD, 80.0);
}

std::string Settings::model() const {
    return text(MODEL, DEFAULT_MODEL);
}

double Settings::output_share() const {
    return number(OUTPUT_SHARE, 50.0);
}

double Settings::cache_hit_share() const {
    return number(CACHE_HIT_SHARE, 50.0);
}

std::string Settings::hermes_url() const {
    return text(HERMES_URL);
}

bool Settings::session_started() const {
    if (!map_.is_object()) {
        return false;
    }
    const auto found = map_.find(SESSION_STARTED);
    // The kind is tested before get<bool>(), which throws on anything but a boolean; a stored 1 or
    // "true" therefore reads as false.
    return found != map_.end() && found->is_boolean() && found->get<bool>();
}

double Settings::calib_tokens() const {
    return number(CALIB_TOKENS, 0.0);
}

double Settings::calib_topups() const {
    return number(CALIB_TOPUPS, 0.0);
}

double Settings::calib_rate() const {
    return number(CALIB_RATE, 0.0);
}

std::string Settings::output_share_text() const {
    return entry_text(OUTPUT_SHARE);
}

std::string Settings::cache_hit_share_text() const {
    return entry_text(CACHE_HIT_SHARE);
}

std::string Settings::calib_tokens_text() const {
    return entry_text(CALIB_TOKENS);
}

std::string Settings::calib_topups_text() const {
    return entry_text(CALIB_TOPUPS);
}

void Settings::set_username(const std::string& username) {
    write(USERNAME, username);
}

void Settings::set_token(const std::string& token) {
    write(TOKEN, token);
}

void Settings::set_spend_allocation(double amount) {
    write(SPEND_ALLOCATION, amount);
}

void Settings::set_current_balance(double balance) {
    write(CURRENT_BALANCE, balance);
}

void Settings::set_starting_balance(double balance) {
    write(STARTING_BALANCE, balance);
}

void Settings::set_currency(const std::string& currency) {
    write(CURRENCY, currency);
}

// The integer parameter keeps the file's value whole: 80 is saved as 80, where a double would be
// saved as 80.0.
void Settings::set_alert_threshold(std::int64_t percent) {
    write(ALERT_THRESHOLD, percent);
}

void Settings::set_model(const std::string& model) {
    write(MODEL, model);
}

void Settings::set_output_share(double percent) {
    write(OUTPUT_SHARE, percent);
}

void Settings::set_cache_hit_share(double percent) {
    write(CACHE_HIT_SHARE, percent);
}

void Settings::set_hermes_url(const std::string& address) {
    write(HERMES_URL, address);
}

void Settings::set_session_started(bool started) {
    write(SESSION_STARTED, started);
}

void Settings::set_hermes_sessions(std::int64_t sessions) {
    write(HERMES_SESSIONS, sessions);
}

void Settings::set_calib_tokens(std::int64_t tokens) {
    write(CALIB_TOKENS, tokens);
}

void Settings::set_calib_topups(double topups) {
    write(CALIB_TOPUPS, topups);
}

void Settings::set_calib_rate(double rate) {
    write(CALIB_RATE, rate);
}

double Settings::number(const char* key, double fallback) const {
    return _num(map_, key, fallback);
}

std::string Settings::text(const char* key, std::string_view fallback) const {
    return text_setting(map_, key, fallback);
}

std::string Settings::entry_text(const char* key) const {
    if (map_.is_object()) {
        if (const auto found = map_.find(key); found != map_.end()) {
            return value_text(*found);
        }
    }
    // Reached only when the key is absent; a key present with an odd value shows that value. at()
    // throws for a key without a default, so a new caller's key needs one.
    return value_text(DEFAULTS().at(key));
}

// On a default-constructed Settings the mapping is null, and the first write turns it into an
// object. An existing key is overwritten in its place and a new one goes to the end; a mapping of
// another kind, such as an array, makes the lookup throw.
void Settings::write(const char* key, SettingsMap value) {
    map_[key] = std::move(value);
}

}  // namespace quillmere
