/*
 * Formats a time for display, leaving out the date when it is today's.
 */
#include "tray/figure_age.h"

#include "ui/local_time.h"

#include <QCoreApplication>
#include <QDateTime>

namespace quillmere {

QString figure_age(std::chrono::system_clock::time_point at,
                   std::chrono::system_clock::time_point now) {
    const QDateTime when = local_time(at);
    // Calendar dates count, not elapsed hours: at 00:05, a 23:55 reading already shows its date.
    if (when.date() == local_time(now).date()) {
        return when.toString(QStringLiteral("HH:mm"));
    }
    return when.toString(QCoreApplication::translate("Tray", "d MMM HH:mm"));
}

}  // namespace quillmere
