#pragma once

#include "settings/settings_map.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// A number of the file that does not fit a double, by its place among all the file's numbers
// (0 for the first); it reads as infinity with its sign.
struct OverflowingNumber {
    std::size_t ordinal = 0;
    bool negative = false;
};

// Builds the settings mapping from nlohmann's SAX events, with a bound on nesting: the copy,
// comparison and writing of a value all recurse once per level, so a value nested deeper than
// max_depth would overflow the stack. A member (or element) of the outermost value that holds
// such a value is left out whole, and the rest of the file still reads.
class SettingsTreeBuilder {
  public:
    SettingsTreeBuilder(std::size_t max_depth, std::vector<OverflowingNumber> overflowing);

    // The mapping, once the parse has succeeded.
    SettingsMap take_result() { return std::move(root_); }

    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(SettingsMap::binary_t& value);
    bool start_object(std::size_t size);
    bool key(std::string& value);
    bool end_object();
    bool start_array(std::size_t size);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error);

  private:
    // Adds a scalar, unless it lies inside a value being left out.
    bool add_scalar(SettingsMap value);
    // The next number's value: infinity when the text held an overflowing number in its place.
    template <typename Number>
    SettingsMap number(Number value);
    bool open(SettingsMap container);
    bool close();

    std::size_t max_depth_;
    std::vector<OverflowingNumber> overflowing_;
    std::size_t next_overflowing_ = 0;
    std::size_t numbers_seen_ = 0;

    SettingsMap root_;
    std::vector<SettingsMap*> open_;  // the containers being filled, outermost first
    std::string key_;                 // the member name for the next value in an object
    std::string outer_key_;           // the outermost object's member being read
    std::size_t skipped_levels_ = 0;  // open containers inside a member being left out
};

}  // namespace quillmere
