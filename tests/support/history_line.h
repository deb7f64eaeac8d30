#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace quillmere::testing {

// "2026-12-16T12:00:00Z": a reading's time as the balance history writes it, UTC in whole
// seconds.
inline std::string history_time(std::chrono::system_clock::time_point at) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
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
