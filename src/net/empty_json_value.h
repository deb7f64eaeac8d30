#pragma once

#include <nlohmann/json.hpp>

namespace quillmere {

// Both response readers skip the same values: null, false, the number 0, empty text, an empty
// array and an empty object. Text such as "0.00" is not empty.
bool is_empty_json_value(const nlohmann::json& value);

}  // namespace quillmere
