/*
 * Reads the JSON body of a balance answer into a BalanceResult without throwing on malformed text.
 * read_balance_body parses and checks the document, read_infos picks the entry to show, and the
 * account-wide availability flag is added last. Each outcome here reports the key as valid, since
 * a body is read only after the service accepted the token; the message tells whether a balance
 * was found.
 */
#include "net/balance_body_reader.h"

#include "net/empty_json_value.h"
#include "numbers/decimal_number.h"
#include "words/wording.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>

namespace quillmere {
namespace {

// The result without a usable balance: the 0.0 and "USD" are placeholders, and only the message
// tells this apart from an account holding nothing.
BalanceResult key_valid(const char* message) {
    return BalanceResult{true, words::translate("Service", message), 0.0, "USD"};
}

BalanceResult fetch_failed() {
    return key_valid(QT_TRANSLATE_NOOP("Service", "Key valid (balance fetch failed)"));
}

// A balance that is present and not empty; nullopt when it cannot be read as a number.
std::optional<double> balance_value(const nlohmann::json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_boolean()) {
        // Only true gets this far, because read_infos skips false as an empty value; it counts as
        // 1.
        return 1.0;
    }
    if (value.is_string()) {
        return parse_decimal(trim_blanks(value.get_ref<const std::string&>()));
    }
    return std::nullopt;
}

bool is_known_currency(const nlohmann::json& currency) {
    return currency.is_string() && (currency == "USD" || currency == "CNY");
}

// One part of a balance: a finite JSON number, or text holding one. Zero is a part like any
// other; a part that is missing or unreadable leaves both parts unknown.
std::optional<double> part_value(const nlohmann::json& entry, const char* key) {
    const auto found = entry.find(key);
    if (found == entry.end()) {
        return std::nullopt;
    }
    std::optional<double> value;
    if (found->is_number()) {
        value = found->get<double>();
    } else if (found->is_string()) {
        value = parse_decimal(trim_blanks(found->get_ref<const std::string&>()));
    }
    // Text may parse to something that is not finite, so the check covers both the number and the
    // text form.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<BalanceParts> balance_parts(const nlohmann::json& entry) {
    const auto paid = part_value(entry, "topped_up_balance");
    const auto granted = part_value(entry, "granted_balance");
    // Both parts or none: a lone paid or granted amount would look like a complete split of the
    // balance.
    if (!paid || !granted) {
        return std::nullopt;
    }
    return BalanceParts{*paid, *granted};
}

BalanceResult read_infos(const nlohmann::json& document) {
    const auto infos = document.find("balance_infos");
    if (infos == document.end() || is_empty_json_value(*infos)) {
        return key_valid(QT_TRANSLATE_NOOP("Service", "Key valid (no balance info)"));
    }
    if (!infos->is_array()) {
        return fetch_failed();
    }
    // The first usable entry wins. Given EUR "5", USD "" and CNY "12.50", the first two are
    // skipped and the result is 12.50 CNY. An entry that is not an object fails the whole read,
    // but only when it comes before a usable one.
    for (const auto& entry : *infos) {
        if (!entry.is_object()) {
            return fetch_failed();
        }
        const auto currency = entry.find("currency");
        const auto total = entry.find("total_balance");
        // The number 0 is empty and moves the search on to the next entry, while the text "0.00"
        // is a balance and ends it.
        if (currency == entry.end() || !is_known_currency(*currency) || total == entry.end() ||
            is_empty_json_value(*total)) {
            continue;
        }
        const auto balance = balance_value(*total);
        // An unreadable total in a known currency ends the read instead of falling through to the
        // next entry, which would show another currency's balance in its place.
        if (!balance) {
            return fetch_failed();
        }
        return BalanceResult{true, words::translate("Service", "Valid"), *balance,
                             currency->get<std::string>(), balance_parts(entry)};
    }
    return key_valid(QT_TRANSLATE_NOOP("Service", "Key valid (no balance info)"));
}

}  // namespace

BalanceResult read_balance_body(std::string_view body) {
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception. The object check is needed too, since a bare number or array is valid JSON.
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return fetch_failed();
    }
    BalanceResult result = read_infos(document);
    // Said of the account, whatever its entries hold.
    if (const auto available = document.find("is_available");
        available != document.end() && available->is_boolean()) {
        // Set even when read_infos found no balance. A flag of another type, such as the text
        // "true", leaves the field at its default.
        result.available = available->get<bool>();
    }
    return result;
}

}  // namespace quillmere
