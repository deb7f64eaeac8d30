#pragma once

#include "settings/settings.h"
#include "words/wording.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quillmere {

// The settings form's texts as the user left them.
struct SaveFormTexts {
    std::string username;
    std::string token;
    std::string amount;
    std::string output_share;
    std::string cache_hit_share;
    std::string threshold;  // the menu's text, such as "80%"
    std::string calib_tokens;
    std::string calib_topups;
    std::string model;
    std::string hermes_url;
};

// The form's values once they passed every test, ready to be stored.
struct SaveFormValues {
    std::string username;
    std::string token;
    double amount = 0;
    double output_share = 0;
    double cache_hit_share = 0;
    std::int64_t alert_threshold = 0;
    std::int64_t calib_tokens = 0;
    double calib_topups = 0;
    std::string model;
    std::string hermes_url;
};

// Why the form cannot be saved, in the order the tests run.
enum class SaveFormProblem {
    amount_missing,       // checked before anything else
    bad_number,           // a parse failure or a value out of range
    credentials_missing,  // username or token empty
};

using SaveFormCheck = std::variant<SaveFormValues, SaveFormProblem>;

// Parses and tests the form: numbers must be whole decimal numbers (thousands separators only
// in the calibration tokens), shares and threshold 0 to 100, the amount above 0, calibration
// figures 0 or above.
SaveFormCheck check_save_form(const SaveFormTexts& texts);

// Stores the fifteen settings a verified save writes: the form's values; the balance the check
// read (the amount bought when it read none) as the live balance and the baseline of a new
// tracking session; its currency; and the rate calibrated against that balance.
void store_saved_form(Settings& settings, const SaveFormValues& values, double balance,
                      const std::string& currency);

inline constexpr std::string_view AMOUNT_MISSING_TITLE =
    QT_TRANSLATE_NOOP("Boxes", "Amount Bought");
inline constexpr std::string_view AMOUNT_MISSING_TEXT = QT_TRANSLATE_NOOP(
    "Boxes",
    "Remember to enter your total spend in the Amount Bought field for full setup.\n\n"
    "Use $ (USD) or your own currency, e.g. 15.00.");
inline constexpr std::string_view FORM_ERROR_TITLE = QT_TRANSLATE_NOOP("Boxes", "Error");
inline constexpr std::string_view BAD_NUMBER_TEXT = QT_TRANSLATE_NOOP(
    "Boxes", "Amount Bought must be positive; Output/Cache shares and threshold must be 0-100.");
inline constexpr std::string_view CREDENTIALS_MISSING_TEXT =
    QT_TRANSLATE_NOOP("Boxes", "Username and Token are required.");
inline constexpr std::string_view API_KEY_ERROR_TITLE = QT_TRANSLATE_NOOP("Boxes", "API Key Error");
inline constexpr std::string_view NO_BALANCE_TITLE = QT_TRANSLATE_NOOP("Boxes", "Balance");
inline constexpr std::string_view NO_BALANCE_TEXT = QT_TRANSLATE_NOOP(
    "Boxes",
    "Key valid, but the live balance could not be fetched. Starting from your allocation.");

}  // namespace quillmere
