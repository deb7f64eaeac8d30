#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

struct HistoryEntry {
    std::chrono::system_clock::time_point at;
    double balance;
    std::string currency;
};

// How long readings are kept; older lines go at the next start.
inline constexpr std::chrono::days HISTORY_DAYS{90};

inline constexpr const char* HISTORY_FILE = "deepseek_history.csv";

// The balance history beside the settings file: one CSV line per reading ("time,balance,currency"
// header, ISO 8601 UTC times). Lines are appended whole in one write, and a write that fails
// half-way is cut back, so the file never holds a torn line of ours; a torn last line left by a
// crash is dropped at the next start. Every failure is silent: the history is a convenience.
class SpendHistory {
  public:
    explicit SpendHistory(std::filesystem::path file);

    // Reads the file, keeping the last HISTORY_DAYS before `now`. When lines were dropped the
    // file is replaced whole; a file that cannot be read is moved aside (".unreadable") and
    // started again.
    void open(std::chrono::system_clock::time_point now);

    void append(const HistoryEntry& entry);

    // In time order, as read and appended.
    const std::vector<HistoryEntry>& entries() const { return entries_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    void rewrite();

    std::filesystem::path file_;
    std::vector<HistoryEntry> entries_;
};

}  // namespace quillmere
