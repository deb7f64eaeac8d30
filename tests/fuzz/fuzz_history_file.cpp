// The balance history file: whatever its bytes, every reading kept is a balance above 0 in a
// currency code, at a time of the years the file takes; a file of which nothing can be read is
// set aside whole; what a read leaves behind reads back the same and is not rewritten again; a
// switch of account marked afterwards is still pending after a read; and the reading added then
// is a line of its own at the file's end that carries the switch.
#include "fuzz_support.h"
#include "history/spend_history.h"

#include <chrono>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quillmere::HistoryEntry;
using Clock = std::chrono::system_clock;

// 2026-12-16T12:00:00Z
const Clock::time_point NOW{std::chrono::seconds(1797422400)};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool same_readings(const std::vector<HistoryEntry>& a, const std::vector<HistoryEntry>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].at != b[i].at || a[i].balance != b[i].balance || a[i].currency != b[i].currency ||
            a[i].new_account != b[i].new_account) {
            return false;
        }
    }
    return true;
}

void require_sound(const HistoryEntry& entry) {
    using namespace std::chrono;
    using quillmere::fuzz::require;
    require(std::isfinite(entry.balance) && entry.balance > 0, "a balance above 0");
    require(entry.currency.size() == 3 &&
                entry.currency.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos,
            "a currency code");
    require(entry.at >= sys_days(year(1970) / January / 1) &&
                entry.at < sys_days(year(2200) / January / 1),
            "a time of the years the file takes");
    require(floor<seconds>(entry.at) == entry.at, "whole seconds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::fuzz::require;
    const fs::path& folder = quillmere::fuzz::scratch_folder();
    const fs::path file = folder / quillmere::HISTORY_FILE;
    const fs::path aside = folder / (std::string(quillmere::HISTORY_FILE) + ".unreadable");
    fs::remove(aside);
    const std::string_view input = quillmere::fuzz::input_text(data, size);
    quillmere::fuzz::write_text(file, input);

    quillmere::SpendHistory first(file);
    first.open(NOW);
    for (const HistoryEntry& entry : first.entries()) {
        require_sound(entry);
    }
    if (!fs::exists(file)) {
        require(first.entries().empty() && !first.account_switch_pending(),
                "only a file without readings is set aside");
        require(read_text(aside) == input, "a file is set aside whole");
        return 0;
    }
    require(!fs::exists(aside), "a file with readings stays");

    const std::string left = read_text(file);
    quillmere::SpendHistory second(file);
    second.open(NOW);
    require(same_readings(first.entries(), second.entries()) &&
                first.account_switch_pending() == second.account_switch_pending(),
            "what a read leaves reads back");
    require(read_text(file) == left, "a second read rewrites nothing");

    second.mark_account_switch(NOW);
    quillmere::SpendHistory third(file);
    third.open(NOW);
    require(third.account_switch_pending(), "a switch waits for its first reading");
    require(same_readings(second.entries(), third.entries()), "a switch changes no reading");

    // Far from any reading the input can hold, so that it is always added.
    const HistoryEntry added{NOW + std::chrono::hours(24 * 365 * 100), 1.5, "USD"};
    require(third.record(added), "the first reading after a switch is added");
    {
        const std::string text = read_text(file);
        const std::string line = "2126-11-22T12:00:00Z,1.5,USD,new\n";
        // After the header, at least.
        require(text.size() > line.size() &&
                    text.compare(text.size() - line.size(), line.size(), line) == 0,
                "an added reading ends the file");
        require(text[text.size() - line.size() - 1] == '\n',
                "an added reading is a line of its own");
    }
    quillmere::SpendHistory fourth(file);
    fourth.open(NOW);
    require(!fourth.account_switch_pending() && !fourth.entries().empty() &&
                fourth.entries().back().at == added.at && fourth.entries().back().new_account,
            "the added reading is read back as the new account's first");
    return 0;
}
