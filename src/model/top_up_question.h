#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// "💳 Balance rose by $20.00 — a top-up?", with the amount as the caller formats it: the words of
// the dashboard's notice and of the tray for a rise of the balance.
std::string top_up_question(std::string_view amount);

}  // namespace quillmere
