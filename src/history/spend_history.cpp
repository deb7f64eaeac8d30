#include "history/spend_history.h"

#include "settings/decimal_number.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

namespace quillmere {
namespace {

constexpr std::string_view HEADER = "time,balance,currency";

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// "2026-12-16T12:00:00Z": whole seconds, UTC.
std::string time_text(std::chrono::system_clock::time_point at) {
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

// Reads exactly the form time_text() writes.
std::optional<std::chrono::system_clock::time_point> time_of(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    constexpr std::size_t STARTS[6] = {0, 5, 8, 11, 14, 17};
    constexpr std::size_t WIDTHS[6] = {4, 2, 2, 2, 2, 2};
    int fields[6];
    for (std::size_t i = 0; i < 6; ++i) {
        const char* first = text.data() + STARTS[i];
        const char* last = first + WIDTHS[i];
        const auto [end, error] = std::from_chars(first, last, fields[i]);
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
    }
    const std::chrono::year_month_day date{std::chrono::year(fields[0]),
                                           std::chrono::month(static_cast<unsigned>(fields[1])),
                                           std::chrono::day(static_cast<unsigned>(fields[2]))};
    if (!date.ok() || fields[3] > 23 || fields[4] > 59 || fields[5] > 59) {
        return std::nullopt;
    }
    return std::chrono::sys_days(date) + std::chrono::hours(fields[3]) +
           std::chrono::minutes(fields[4]) + std::chrono::seconds(fields[5]);
}

std::string line_of(const HistoryEntry& entry) {
    char balance[32];
    const auto written = std::to_chars(balance, balance + sizeof balance, entry.balance);
    return time_text(entry.at) + "," + std::string(balance, written.ptr) + "," + entry.currency +
           "\n";
}

bool is_currency_code(std::string_view text) {
    return !text.empty() && text.size() <= 8 &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
}

std::optional<HistoryEntry> entry_of(std::string_view line) {
    const auto first = line.find(',');
    const auto second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto time = time_of(line.substr(0, first));
    const auto balance = parse_decimal(line.substr(first + 1, second - first - 1));
    const std::string_view currency = line.substr(second + 1);
    if (!time || !balance || !std::isfinite(*balance) || !(*balance > 0) ||
        !is_currency_code(currency)) {
        return std::nullopt;
    }
    return HistoryEntry{*time, *balance, std::string(currency)};
}

}  // namespace

SpendHistory::SpendHistory(std::filesystem::path file) : file_(std::move(file)) {}

void SpendHistory::open(std::chrono::system_clock::time_point now) {
    entries_.clear();
    QFile in(qpath(file_));
    if (!in.exists()) {
        return;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();

    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    bool dropped = false;
    // A last line without its line end was cut off by a crash.
    if (!text.empty() && text.back() != '\n') {
        const auto last_end = text.rfind('\n');
        text =
            last_end == std::string_view::npos ? std::string_view() : text.substr(0, last_end + 1);
        dropped = true;
    }
    bool readable = text.empty() || text.starts_with(std::string(HEADER) + "\n");
    if (readable && !text.empty()) {
        text.remove_prefix(HEADER.size() + 1);
    }
    while (readable && !text.empty()) {
        const auto end = text.find('\n');
        const auto entry = entry_of(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (!entry) {
            readable = false;
        } else if (now - entry->at > HISTORY_DAYS) {
            dropped = true;
        } else {
            entries_.push_back(*entry);
        }
    }

    if (!readable) {
        entries_.clear();
        const QString aside = qpath(file_) + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (!QFile::rename(qpath(file_), aside)) {
            QFile::remove(qpath(file_));
        }
        return;
    }
    if (dropped) {
        rewrite();
    }
}

void SpendHistory::append(const HistoryEntry& entry) {
    entries_.push_back(entry);
    QFile out(qpath(file_));
    const bool fresh = !out.exists() || out.size() == 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return;
    }
    const qint64 size_before = out.size();
    const std::string line = (fresh ? std::string(HEADER) + "\n" : std::string()) + line_of(entry);
    if (out.write(line.data(), static_cast<qint64>(line.size())) !=
        static_cast<qint64>(line.size())) {
        out.resize(size_before);
    }
}

void SpendHistory::rewrite() {
    std::string text = std::string(HEADER) + "\n";
    for (const HistoryEntry& entry : entries_) {
        text += line_of(entry);
    }
    QSaveFile out(qpath(file_));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(text.data(), static_cast<qint64>(text.size()));
        out.commit();
    }
}

}  // namespace quillmere
