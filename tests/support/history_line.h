#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace quillmere::testing {

// "2026-12-16T12:00:00Z": a reading's time as the balance history writes it, UTC in whole
// seconds.
inline std::string history_time(std::chrono::system_clock::time_point at) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(at);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(seconds - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// One line of the balance history as the program writes it: the time, the balance, the
// currency.
inline std::string history_line(std::chrono::system_clock::time_point at, double balance,
                                const char* currency = "USD") {
    char rest[64];
    std::snprintf(rest, sizeof rest, ",%.17g,%s\n", balance, currency);
    return history_time(at) + rest;
}

}  // namespace quillmere::testing
