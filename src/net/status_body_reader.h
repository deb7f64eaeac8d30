#pragma once

#include "net/service_results.h"

#include <string_view>

namespace quillmere {

// The Hermes status from the body of a 200 answer: up with its active_sessions count, or down
// with 0 when the body or the count cannot be read.
HermesStatus read_status_body(std::string_view body);

}  // namespace quillmere
