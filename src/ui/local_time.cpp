/*
 * Converts a system clock time to a local QDateTime, dropping fractions of a millisecond.
 */
#include "ui/local_time.h"

namespace quillmere {

QDateTime local_time(std::chrono::system_clock::time_point at) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

}  // namespace quillmere
