#include "history/spend_history.h"

#include "files/ordered_file_writer.h"
#include "files/whole_file.h"
#include "files/write_target.h"
#include "numbers/decimal_number.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

namespace quillmere {
namespace {

constexpr std::string_view HEADER = "time,balance,currency,account";
// The header of files written before the account field.
constexpr std::string_view HEADER_WITHOUT_ACCOUNT = "time,balance,currency";
constexpr std::string_view NEW_ACCOUNT = "new";
// What follows the time on the line of a switch of account whose first reading is still to
// come: no balance, no currency. Older programs skip it as a line they cannot read.
constexpr std::string_view SWITCH_WITHOUT_READING = ",,,new";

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

// The years a reading may carry. Any two times within them, or one and the clock's, are less
// than the 292 years apart that the clock's count of nanoseconds holds, so that no age, gap or
// conversion overflows; a date outside them is damage.
constexpr unsigned FIRST_YEAR = 1970;
constexpr unsigned LAST_YEAR = 2199;

// Reads exactly the form time_text() writes.
std::optional<std::chrono::system_clock::time_point> time_of(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    constexpr std::size_t STARTS[6] = {0, 5, 8, 11, 14, 17};
    constexpr std::size_t WIDTHS[6] = {4, 2, 2, 2, 2, 2};
    // Unsigned: a sign is not of the form.
    unsigned fields[6];
    for (std::size_t i = 0; i < 6; ++i) {
        const char* first = text.data() + STARTS[i];
        const char* last = first + WIDTHS[i];
        const auto [end, error] = std::from_chars(first, last, fields[i]);
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
    }
    if (fields[0] < FIRST_YEAR || fields[0] > LAST_YEAR) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(fields[0])),
                                           std::chrono::month(fields[1]),
                                           std::chrono::day(fields[2])};
    if (!date.ok() || fields[3] > 23 || fields[4] > 59 || fields[5] > 59) {
        return std::nullopt;
    }
    return std::chrono::sys_days(date) + std::chrono::hours(fields[3]) +
           std::chrono::minutes(fields[4]) + std::chrono::seconds(fields[5]);
}

std::string line_of(const HistoryEntry& entry) {
    char balance[32];
    const auto written = std::to_chars(balance, balance + sizeof balance, entry.balance);
    std::string line =
        time_text(entry.at) + "," + std::string(balance, written.ptr) + "," + entry.currency;
    if (entry.new_account) {
        line.append(",").append(NEW_ACCOUNT);
    }
    return line + "\n";
}

bool is_currency_code(std::string_view text) {
    return text.size() == 3 &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
}

std::optional<HistoryEntry> entry_of(std::string_view line) {
    const auto first = line.find(',');
    const auto second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    // The account field is there only to mark a switch of account.
    const auto third = line.find(',', second + 1);
    const auto time = time_of(line.substr(0, first));
    const auto balance = parse_decimal(line.substr(first + 1, second - first - 1));
    const std::string_view currency = line.substr(second + 1, third - second - 1);
    const bool new_account =
        third != std::string_view::npos && line.substr(third + 1) == NEW_ACCOUNT;
    if (!time || !balance || !std::isfinite(*balance) || !(*balance > 0) ||
        !is_currency_code(currency) || (third != std::string_view::npos && !new_account)) {
        return std::nullopt;
    }
    return HistoryEntry{*time, *balance, std::string(currency), new_account};
}

// "2026-12-16T12:00:00Z,,,new": the time of a switch of account still waiting for its first
// reading.
std::optional<std::chrono::system_clock::time_point> switch_of(std::string_view line) {
    const auto comma = line.find(',');
    if (comma == std::string_view::npos || line.substr(comma) != SWITCH_WITHOUT_READING) {
        return std::nullopt;
    }
    return time_of(line.substr(0, comma));
}

std::string switch_line(std::chrono::system_clock::time_point at) {
    return time_text(at).append(SWITCH_WITHOUT_READING) + "\n";
}

// A line of ours is about 40 bytes; anything much longer is damage, read past in pieces.
constexpr qint64 LONGEST_LINE = 256;
// More readings than 90 days of a reading every 20 s: the oldest go first.
constexpr std::size_t MOST_ENTRIES = 400000;
constexpr int MOST_ASIDE_COPIES = 1000;

using Clock = std::chrono::system_clock;

// What one read of the file found.
struct FileContents {
    std::vector<HistoryEntry> readings;  // in the order taken
    // A switch of account after the last reading: the next one is the new account's first.
    std::optional<Clock::time_point> pending_switch;
    std::size_t unreadable = 0;  // lines that are neither readings nor headers
    bool cut = false;            // the oldest readings went to keep memory bounded
};

void take_line(std::string_view line, FileContents& contents) {
    if (line.empty() || line == HEADER || line == HEADER_WITHOUT_ACCOUNT) {
        return;
    }
    if (const auto at = switch_of(line)) {
        contents.pending_switch = contents.pending_switch.value_or(*at);
        return;
    }
    auto entry = entry_of(line);
    if (!entry) {
        ++contents.unreadable;
        return;
    }
    // Whether or not it says so itself.
    if (contents.pending_switch) {
        entry->new_account = true;
        contents.pending_switch.reset();
    }
    contents.readings.push_back(*entry);
    if (contents.readings.size() > MOST_ENTRIES) {
        contents.readings.erase(
            contents.readings.begin(),
            contents.readings.begin() + static_cast<std::ptrdiff_t>(MOST_ENTRIES / 10));
        contents.cut = true;
    }
}

// Every line of `in`, or nothing when a stop request comes first.
std::optional<FileContents> read_lines(QFile& in, const std::stop_token& stop) {
    FileContents contents;
    char buffer[LONGEST_LINE + 1];
    while (!in.atEnd()) {
        if (stop.stop_requested()) {
            return std::nullopt;
        }
        const qint64 got = in.readLine(buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        std::string_view line(buffer, static_cast<std::size_t>(got));
        if (line.back() == '\n') {
            line.remove_suffix(1);
        } else if (!in.atEnd()) {
            // Far too long to be ours: read past it in pieces, however long, still stoppable.
            while (!in.atEnd() && !stop.stop_requested()) {
                const qint64 more = in.readLine(buffer, sizeof buffer);
                if (more <= 0 || buffer[more - 1] == '\n') {
                    break;
                }
            }
            ++contents.unreadable;
            continue;
        }
        // A last line without its line end may have been cut off by a crash; it is read only
        // when it is whole, which its currency code of three letters shows.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        take_line(line, contents);
    }
    return contents;
}

// Readings go once they are more than HISTORY_DAYS older than both the clock and the newest
// reading, so that a clock that jumped ahead of them all takes none. A clock far ahead for a
// whole run leaves readings stamped after a gap of more than HISTORY_DAYS: the readings before
// such a gap are measured against the newest of them instead, until the readings after it span
// HISTORY_DAYS and so confirm the clock. Only the last gap counts, so the file stays bounded.
std::vector<HistoryEntry> kept_by_age(std::vector<HistoryEntry> readings, Clock::time_point now) {
    if (readings.empty()) {
        return readings;
    }
    std::vector<Clock::time_point> times;
    times.reserve(readings.size());
    for (const HistoryEntry& reading : readings) {
        times.push_back(reading.at);
    }
    std::sort(times.begin(), times.end());
    const Clock::time_point newest = times.back();
    const Clock::time_point cut = std::min(now, newest) - HISTORY_DAYS;
    Clock::time_point after_gap = times.front();
    Clock::time_point cut_before_gap = cut;
    const auto gap = std::adjacent_find(times.rbegin(), times.rend(),
                                        [](Clock::time_point later, Clock::time_point earlier) {
                                            return later - earlier > HISTORY_DAYS;
                                        });
    if (gap != times.rend() && newest - *gap < HISTORY_DAYS) {
        after_gap = *gap;
        cut_before_gap = std::min(now, *std::next(gap)) - HISTORY_DAYS;
    }
    std::erase_if(readings, [&](const HistoryEntry& reading) {
        return reading.at < (reading.at >= after_gap ? cut : cut_before_gap);
    });
    return readings;
}

// Older files have a line for every refresh: only the readings worth a line stay.
std::vector<HistoryEntry> thinned(const std::vector<HistoryEntry>& readings) {
    std::vector<HistoryEntry> kept;
    kept.reserve(readings.size());
    for (const HistoryEntry& reading : readings) {
        if (kept.empty() || worth_a_line(kept.back(), reading)) {
            kept.push_back(reading);
        }
    }
    return kept;
}

// A folder, a device or a pipe where the file belongs: reading it could wait or run forever, and
// writing to it could block the writer.
bool is_there_but_no_file(const std::filesystem::path& file) {
    const QFileInfo info(qpath(file));
    return info.exists() && !info.isFile();
}

// Moves the file aside under the first free name; an earlier copy is never replaced.
void move_aside(const std::filesystem::path& file) {
    const QString path = qpath(file);
    for (int copy = 1; copy <= MOST_ASIDE_COPIES; ++copy) {
        const QString aside = path + QStringLiteral(".unreadable") +
                              (copy == 1 ? QString() : QStringLiteral("-%1").arg(copy));
        if (!QFile::exists(aside) && QFile::rename(path, aside)) {
            return;
        }
    }
}

// Adds the line at the file's end, after the header when the file is new (made 0600, as the
// settings file is), never through a link or into a file that someone else put there. A line torn
// by a crash first gets its line end, so that ours starts on a line of its own; on a full disk no
// half line of ours stays behind.
void append_line(const std::filesystem::path& file, const std::string& entry_line) {
    const int handle = WriteTarget(file, WriteTarget::Links::follow_own).open_for_appending();
    if (handle < 0) {
        return;
    }
    QFile out;
    if (!out.open(handle, QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered,
                  QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return;
    }
    const qint64 size_before = out.size();
    std::string line;
    if (size_before == 0) {
        line.append(HEADER).push_back('\n');
    } else {
        char last = '\n';
        if (out.seek(size_before - 1) && out.getChar(&last) && last != '\n') {
            line.push_back('\n');
        }
    }
    line.append(entry_line);
    if (out.write(line.data(), static_cast<qint64>(line.size())) !=
        static_cast<qint64>(line.size())) {
        out.resize(size_before);
    }
}

}  // namespace

bool worth_a_line(const HistoryEntry& last, const HistoryEntry& entry) {
    return entry.balance != last.balance || entry.currency != last.currency || entry.at < last.at ||
           entry.new_account || entry.at - last.at >= UNCHANGED_LINE_EVERY;
}

SpendHistory::SpendHistory(std::filesystem::path file, std::shared_ptr<OrderedFileWriter> writer)
    : file_(std::move(file)), writer_(std::move(writer)) {}

void SpendHistory::open(Clock::time_point now, const std::stop_token& stop) {
    entries_.clear();
    pending_switch_.reset();
    if (is_there_but_no_file(file_)) {
        return;
    }
    QFile in(qpath(file_));
    if (!in.open(QIODevice::ReadOnly)) {
        return;
    }
    std::optional<FileContents> contents = read_lines(in, stop);
    in.close();
    if (!contents) {
        return;
    }
    if (contents->readings.empty() && !contents->pending_switch && contents->unreadable > 0) {
        move_aside(file_);
        return;
    }
    pending_switch_ = contents->pending_switch;
    const std::size_t read = contents->readings.size();
    entries_ = thinned(kept_by_age(std::move(contents->readings), now));
    if (contents->cut || entries_.size() != read) {
        rewrite();
    }
}

bool SpendHistory::record(const HistoryEntry& entry) {
    if (!pending_switch_ && !entries_.empty() && !worth_a_line(entries_.back(), entry)) {
        return false;
    }
    append(entry);
    return true;
}

void SpendHistory::append(const HistoryEntry& entry) {
    entries_.push_back(entry);
    if (pending_switch_) {
        entries_.back().new_account = true;
        pending_switch_.reset();
    }
    write_line(line_of(entries_.back()));
}

void SpendHistory::mark_account_switch(Clock::time_point at) {
    if (pending_switch_) {
        return;
    }
    pending_switch_ = at;
    write_line(switch_line(at));
}

void SpendHistory::write_line(std::string line) {
    if (writer_) {
        writer_->run([file = file_, line = std::move(line)] { append_line(file, line); });
    } else {
        append_line(file_, line);
    }
}

void SpendHistory::mark_read(std::chrono::system_clock::time_point at) {
    const auto mark = [file = file_, at] {
        // Only an existing file of the user's, by the rules every write here follows; its bytes
        // stay as they are. The time is set as seconds since the epoch, so no local time (and
        // none of the C library's time-zone state) is touched off the UI thread.
        const WriteTarget target(file, WriteTarget::Links::follow_own);
        if (!target.exists()) {
            return;
        }
        const int handle = target.open_for_appending();
        if (handle < 0) {
            return;
        }
        const auto since_epoch = at.time_since_epoch();
        const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
        const struct timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(seconds.count()),
             static_cast<long>(
                 std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds)
                     .count())}};
        ::futimens(handle, times);
        ::close(handle);
    };
    if (writer_) {
        writer_->run(mark);
    } else {
        mark();
    }
}

namespace {

// Takes the readings of the whole lines of `text` from `first_whole` on into `tail`, the last
// line first; true once a reading older than `since` is taken.
bool take_lines_backwards(const std::string& text, std::size_t first_whole,
                          std::chrono::system_clock::time_point since,
                          std::vector<HistoryEntry>& tail) {
    std::size_t line_end = text.size();
    while (line_end > first_whole) {
        // The line break before the block's first whole line is always found.
        const std::size_t previous = text.rfind('\n', line_end - 1);
        const std::size_t line_start = previous == std::string::npos ? 0 : previous + 1;
        std::string_view line(text.data() + line_start, line_end - line_start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() <= static_cast<std::size_t>(LONGEST_LINE)) {
            if (const auto entry = entry_of(line)) {
                tail.push_back(*entry);
                if (entry->at < since) {
                    return true;
                }
            }
        }
        if (line_start == first_whole) {
            break;
        }
        line_end = line_start - 1;  // before the line break that ends the line before
    }
    return false;
}

}  // namespace

std::vector<HistoryEntry> read_history_tail(const std::filesystem::path& file,
                                            std::chrono::system_clock::time_point since) {
    std::vector<HistoryEntry> tail;  // newest first while reading
    if (is_there_but_no_file(file)) {
        return tail;
    }
    QFile in(qpath(file));
    if (!in.open(QIODevice::ReadOnly)) {
        return tail;
    }
    // Six hours of readings every 30 s take some 30 KiB; a file whose last megabytes hold nothing
    // that old is read no further.
    constexpr qint64 BLOCK = qint64{64} * 1024;
    constexpr qint64 MOST_READ = 16 * BLOCK;
    const qint64 size = in.size();
    qint64 end = size;
    // The end of the line that the block before this one (further on in the file) began with.
    std::string rest_of_line;
    while (end > 0 && size - end < MOST_READ) {
        const qint64 start = std::max<qint64>(0, end - BLOCK);
        if (!in.seek(start)) {
            break;
        }
        const QByteArray block = in.read(end - start);
        if (block.size() != end - start) {
            break;
        }
        const std::string text = block.toStdString() + rest_of_line;
        // The block's first line may begin in the block before it, unless this is the first.
        const std::size_t first_whole = start == 0 ? 0 : text.find('\n') + 1;
        if (first_whole == 0 && start != 0) {
            // No line break in the whole block: far too long to be a line of ours.
            rest_of_line = std::string(LONGEST_LINE + 1, '?');
            end = start;
            continue;
        }
        if (take_lines_backwards(text, first_whole, since, tail)) {
            std::reverse(tail.begin(), tail.end());
            return tail;
        }
        rest_of_line = first_whole == 0 ? std::string() : text.substr(0, first_whole - 1);
        if (rest_of_line.size() > static_cast<std::size_t>(LONGEST_LINE)) {
            rest_of_line = std::string(LONGEST_LINE + 1, '?');
        }
        end = start;
    }
    std::reverse(tail.begin(), tail.end());
    return tail;
}

std::optional<std::chrono::system_clock::time_point> history_file_time(
    const std::filesystem::path& file) {
    const QFileInfo info(qpath(file));
    if (!info.isFile()) {
        return std::nullopt;
    }
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(info.lastModified().toMSecsSinceEpoch()));
}

void SpendHistory::rewrite() {
    std::string text = std::string(HEADER) + "\n";
    for (const HistoryEntry& entry : entries_) {
        text += line_of(entry);
    }
    if (pending_switch_) {
        text += switch_line(*pending_switch_);
    }
    // No writing in place where the folder is read-only: the file stays as it is.
    replace_whole_file(file_, text);
}

}  // namespace quillmere
