#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmere {

class OrderedFileWriter;

struct HistoryEntry {
    std::chrono::system_clock::time_point at;
    double balance;
    std::string currency;
    // The first reading after a switch of account: no spend is counted across it.
    bool new_account = false;
};

// How long readings are kept; older lines go at the next start (see SpendHistory::open).
inline constexpr std::chrono::days HISTORY_DAYS{90};

// An unchanged balance is written at most this often, so that idle stretches stay measurable
// without a line every refresh.
inline constexpr std::chrono::hours UNCHANGED_LINE_EVERY{1};

inline constexpr const char* HISTORY_FILE = "deepseek_history.csv";

// The balance history beside the settings file: one CSV line per reading
// ("time,balance,currency,account" header, ISO 8601 UTC times), in the order the readings were
// taken. The account field is "new" on the first reading after a switch of account and left out
// on all others, so that files written before it existed ("time,balance,currency") read the same
// and an older program skips only the lines that mark a switch. A switch saved without a balance
// read has a line of its own, without balance and currency, until its first reading. Reading skips
// whatever it cannot use (blank, bad or torn lines, CR line ends are fine), so one damaged line
// never costs the others. Every failure is silent: the history is a convenience.
class SpendHistory {
  public:
    // With a writer, new lines are written on its thread, in order with its other files, so that
    // a reading never waits for the disk; without one, before append() returns.
    explicit SpendHistory(std::filesystem::path file,
                          std::shared_ptr<OrderedFileWriter> writer = nullptr);

    // Reads the file, keeping the readings of the last HISTORY_DAYS before `now` or before the
    // newest reading, whichever is earlier; readings from before a forward gap of more than
    // HISTORY_DAYS (a clock far ahead) stay until the readings after it span HISTORY_DAYS.
    // Memory stays bounded whatever the file holds. When readings were trimmed the file is
    // replaced whole; a file of which nothing can be read, neither a reading nor a pending switch,
    // is moved aside under a name of its own (".unreadable", ".unreadable-2", ...) and started
    // again. Touches nothing but the file, so it may run on a thread of its own; a stop request
    // ends it early, with nothing read and the file as it was.
    void open(std::chrono::system_clock::time_point now, const std::stop_token& stop = {});

    // Adds the reading when the balance or currency changed since the last one kept, the clock
    // went back, the account changed, or UNCHANGED_LINE_EVERY has passed; true when it was added.
    bool record(const HistoryEntry& entry);
    // Adds the reading and its line unconditionally. Both count as the first reading of the
    // new account while a switch is pending.
    void append(const HistoryEntry& entry);
    // A reading that record() found not worth a line: the file's modification time becomes its
    // time, so that the file says when a balance was last read (see history_file_time()).
    void mark_read(std::chrono::system_clock::time_point at);

    // A switch of account was saved without a balance read: the next reading added is the new
    // account's first. The mark waits at the file's end ("2026-12-16T12:00:00Z,,,new") across
    // restarts until that reading is added, which then carries it.
    void mark_account_switch(std::chrono::system_clock::time_point at);
    bool account_switch_pending() const { return pending_switch_.has_value(); }

    // In the order taken, as read and appended.
    const std::vector<HistoryEntry>& entries() const { return entries_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    void rewrite();
    void write_line(std::string line);

    std::filesystem::path file_;
    std::shared_ptr<OrderedFileWriter> writer_;
    std::vector<HistoryEntry> entries_;
    std::optional<std::chrono::system_clock::time_point> pending_switch_;
};

// Whether `entry` says more than `last` did (see SpendHistory::record).
bool worth_a_line(const HistoryEntry& last, const HistoryEntry& entry);

// The file's last readings, read from its end back to the first one taken before `since` (that
// one included), in the order taken: what a pace and an age need, without reading months of
// lines. Reads and changes nothing, so it may run beside the program that writes the file.
std::vector<HistoryEntry> read_history_tail(const std::filesystem::path& file,
                                            std::chrono::system_clock::time_point since);

// When the file was last written or marked read (see SpendHistory::mark_read); nothing without a
// file.
std::optional<std::chrono::system_clock::time_point> history_file_time(
    const std::filesystem::path& file);

}  // namespace quillmere
