/*
 * Puts the caller's formatted amount in place of %1 in the translated dashboard wording.
 */
#include "model/top_up_question.h"

#include "words/wording.h"

namespace quillmere {

std::string top_up_question(std::string_view amount) {
    return words::fill(words::translate("Dashboard", "💳 Balance rose by %1 — a top-up?"),
                       {std::string(amount)});
}

}  // namespace quillmere
