/*
 * Decides from a JSON value's stored type whether it counts as holding nothing.
 */
#include "net/empty_json_value.h"

namespace quillmere {

bool is_empty_json_value(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return true;
        case nlohmann::json::value_t::boolean:
            return !value.get<bool>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // The three number types share one comparison: no integer other than 0 converts to
            // 0.0, and -0.0 counts as empty too.
            return value.get<double>() == 0.0;
        case nlohmann::json::value_t::string:
            return value.get_ref<const std::string&>().empty();
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            return value.empty();
        // Binary and discarded values land here, so a failed parse is not mistaken for an empty
        // value.
        default:
            return false;
    }
}

}  // namespace quillmere
