/*
 * Turns the form's texts into typed values, then into stored settings. check_save_form leaves the
 * settings alone and returns either a complete set of values or the first problem it meets.
 * store_saved_form tests nothing again, so it relies on values that passed the check.
 */
#include "settings_view/save_form.h"

#include "model/pricing.h"
#include "model/usage.h"
#include "numbers/decimal_number.h"
#include "settings_view/calibration_rate.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillmere {
namespace {

std::string trimmed(std::string_view text) {
    return std::string(trim_blanks(text));
}

// A decimal number; an empty text gives the value for empty.
std::optional<double> number_or(std::string_view text, double empty_value) {
    // Callers trim first, so an entry holding only blanks counts as empty too.
    if (text.empty()) {
        return empty_value;
    }
    return parse_decimal(text);
}

// Only a sign and digits: the menu's texts are whole percentages.
std::optional<double> whole_number(std::string_view text) {
    const std::string_view digits =
        !text.empty() && (text.front() == '+' || text.front() == '-') ? text.substr(1) : text;
    // all_of is true for an empty range, so an empty text or a lone sign needs its own test. A
    // second sign, as in "+-5", fails as a non-digit.
    if (digits.empty() ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return parse_decimal(text);
}

bool within(double value, double low, double high) {
    return value >= low && value <= high;
}

}  // namespace

SaveFormCheck check_save_form(const SaveFormTexts& texts) {
    const std::string amount_text = trimmed(texts.amount);
    if (amount_text.empty()) {
        return SaveFormProblem::amount_missing;
    }

    std::string threshold_text = texts.threshold;
    std::erase(threshold_text, '%');
    std::string tokens_text = texts.calib_tokens;
    std::erase(tokens_text, ',');

    const auto amount = parse_decimal(amount_text);
    const auto output = number_or(trimmed(texts.output_share), DEFAULT_SHARE);
    const auto cache_hit = number_or(trimmed(texts.cache_hit_share), DEFAULT_SHARE);
    const auto threshold = whole_number(trimmed(threshold_text));
    const auto tokens = number_or(trimmed(tokens_text), 0);
    const auto topups = number_or(trimmed(texts.calib_topups), 0);
    if (!amount || !output || !cache_hit || !threshold || !tokens || !topups) {
        return SaveFormProblem::bad_number;
    }
    // The fraction is cut before the range test, so 1234.9 is tested and stored as 1234.
    const double whole_tokens = std::trunc(*tokens);
    // Each comparison states what is allowed and is then negated, so a NaN, which fails them all,
    // is refused too.
    if (!(*amount > 0) || !within(*output, 0, 100) || !within(*cache_hit, 0, 100) ||
        !within(*threshold, 0, 100) || !within(whole_tokens, 0, MAX_WHOLE_TOKENS) ||
        !(*topups >= 0)) {
        return SaveFormProblem::bad_number;
    }

    SaveFormValues values;
    values.username = trimmed(texts.username);
    values.token = trimmed(texts.token);
    if (values.username.empty() || values.token.empty()) {
        return SaveFormProblem::credentials_missing;
    }
    values.amount = *amount;
    values.output_share = *output;
    values.cache_hit_share = *cache_hit;
    // whole_number let through only digits and a sign, so this cast loses no fraction.
    values.alert_threshold = static_cast<std::int64_t>(*threshold);
    values.calib_tokens = static_cast<std::int64_t>(whole_tokens);
    values.calib_topups = *topups;
    values.model = texts.model;
    values.hermes_url = trimmed(texts.hermes_url);
    return values;
}

void store_saved_form(Settings& settings, const SaveFormValues& values, double balance,
                      const std::string& currency) {
    // When the figures give no rate, 0 replaces any rate locked before; preview_rate takes 0 as
    // nothing locked.
    const double rate =
        calibration_rate(static_cast<double>(values.calib_tokens), values.calib_topups, balance)
            .value_or(0.0);
    // With 15 bought and a balance of 0, both balances are stored as 15, while the rate above is
    // still worked out from the 0.
    const double live_balance = balance == 0 ? values.amount : balance;
    settings.set_username(values.username);
    settings.set_token(values.token);
    settings.set_spend_allocation(values.amount);
    settings.set_current_balance(live_balance);
    settings.set_starting_balance(live_balance);
    settings.set_currency(currency);
    settings.set_alert_threshold(values.alert_threshold);
    settings.set_model(values.model);
    settings.set_output_share(values.output_share);
    settings.set_cache_hit_share(values.cache_hit_share);
    settings.set_hermes_url(values.hermes_url);
    settings.set_calib_tokens(values.calib_tokens);
    settings.set_calib_topups(values.calib_topups);
    settings.set_calib_rate(rate);
    settings.set_session_started(true);
}

}  // namespace quillmere
