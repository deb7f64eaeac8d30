#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// Money as the window shows it, in every currency: two decimals behind a "$" ("$40.00"). Given
// the account's currency, as the program's own texts beside the window give it (the tray, the
// forecast, the History window), an amount in another currency than US dollars carries its code
// after it ("$40.00 CNY"), so that it never reads as dollars there. `decimals` is for the rare
// figure that needs more than cents, such as a slow pace per hour.
std::string format_money(double amount, std::string_view currency = {}, int decimals = 2);

}  // namespace quillmere
