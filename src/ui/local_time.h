#pragma once

#include <QDateTime>

#include <chrono>

namespace quillmere {

// A moment of the wall clock as Qt shows it, in local time.
QDateTime local_time(std::chrono::system_clock::time_point at);

}  // namespace quillmere
