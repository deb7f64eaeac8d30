#pragma once

#include <QString>

#include <chrono>

namespace quillmere {

// When a figure was read or went offline: "19:00" today, "13 Dec 19:00" on any other day, so
// that an old figure never reads as today's. Local time.
QString figure_age(std::chrono::system_clock::time_point at,
                   std::chrono::system_clock::time_point now);

}  // namespace quillmere
