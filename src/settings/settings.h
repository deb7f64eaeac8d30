#pragma once

#include "settings/settings_map.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere {

// The settings with types: each of the sixteen keys is read and written through functions named
// for it, so that no code outside src/settings spells a key and a misspelt one does not compile.
// Numbers are read by the _num rules and texts by text_setting's, falling back to the value given
// beside each read below; each write stores the JSON kind the file has for that key. Underneath
// is the ordered mapping that the file is written from: its keys keep their order, and a value
// keeps the kind it was found with until something writes it.
//
// The window owns the program's one Settings and writes it. Everything else reads it through a
// `const Settings&`; a panel that writes a setting of its own takes a writer for it alone
// (CalibRateWriter), and a function that stores more takes `Settings&` and is named for what it
// stores (store_saved_form, add_to_amount_bought).
class Settings {
  public:
    // No keys: every read gives its fallback.
    Settings();
    explicit Settings(SettingsMap map) : map_(std::move(map)) {}

    // What the settings file is written from.
    const SettingsMap& map() const { return map_; }

    // ---- Reads, with what each gives for a missing or unreadable value ----
    std::string username() const;                    // ""
    std::string token() const;                       // ""
    double spend_allocation() const;                 // 20: the amount bought
    double current_balance() const;                  // 0, though a new file holds 20.0
    double starting_balance(double fallback) const;  // the callers give the amount bought
    std::string currency() const;                    // "USD"
    double alert_threshold() const;                  // 80, a percent not cut to a whole one
    std::string model() const;                       // DEFAULT_MODEL
    double output_share() const;                     // 50, a percent
    double cache_hit_share() const;                  // 50, a percent
    std::string hermes_url() const;                  // "" (watchdog off), unlike a new file
    bool session_started() const;                    // false: only a JSON true is true
    double calib_tokens() const;                     // 0
    double calib_topups() const;                     // 0
    double calib_rate() const;                       // 0: no rate locked
    // hermes_sessions is written, never read back.

    // The share and calibration figures as their entries show them: a whole number in plain
    // digits, a double in its shortest exact form with ".0" on whole values, text unchanged, any
    // other value as its JSON text; a missing key as its default.
    std::string output_share_text() const;
    std::string cache_hit_share_text() const;
    std::string calib_tokens_text() const;
    std::string calib_topups_text() const;

    // ---- Writes ----
    void set_username(const std::string& username);
    void set_token(const std::string& token);
    void set_spend_allocation(double amount);
    void set_current_balance(double balance);
    void set_starting_balance(double balance);
    void set_currency(const std::string& currency);
    void set_alert_threshold(std::int64_t percent);  // a whole number in the file
    void set_model(const std::string& model);
    void set_output_share(double percent);
    void set_cache_hit_share(double percent);
    void set_hermes_url(const std::string& address);
    void set_session_started(bool started);
    void set_hermes_sessions(std::int64_t sessions);  // a whole number in the file
    void set_calib_tokens(std::int64_t tokens);       // a whole number in the file
    void set_calib_topups(double topups);
    void set_calib_rate(double rate);

  private:
    double number(const char* key, double fallback) const;
    std::string text(const char* key, std::string_view fallback = {}) const;
    std::string entry_text(const char* key) const;
    void write(const char* key, SettingsMap value);

    SettingsMap map_;
};

}  // namespace quillmere
