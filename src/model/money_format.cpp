/*
 * Prints an amount as a dollar sign and fixed decimals, then appends any non-empty currency code
 * other than USD.
 */
#include "model/money_format.h"

#include <cstdio>

namespace quillmere {

std::string format_money(double amount, std::string_view currency, int decimals) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "$%.*f", decimals, amount);
    std::string text = figures;
    if (!currency.empty() && currency != "USD") {
        text.append(" ").append(currency);
    }
    return text;
}

}  // namespace quillmere
