#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace quillmere::testing {

// One line of the balance history as the program writes it: UTC time in whole seconds, the
// balance, the currency.
inline std::string history_line(std::chrono::system_clock::time_point at, double balance,
                                const char* currency = "USD") {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(at);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(seconds - day);
    char line[96];
    std::snprintf(line, sizeof line, "%04d-%02u-%02uT%02d:%02d:%02dZ,%.17g,%s\n",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), balance, currency);
    return line;
}

}  // namespace quillmere::testing
