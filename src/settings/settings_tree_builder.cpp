/*
 * Turns a stream of parse events into a settings tree held in root_. Values go into the innermost
 * open container, which open_ tracks as a stack of pointers into the tree: start events push, end
 * events pop. When nesting reaches the limit, skipped_levels_ takes over from the stack and counts
 * closing events until the oversized member is past. Handlers return true while skipping too, so
 * that the parser goes on.
 */
#include "settings/settings_tree_builder.h"

#include <limits>
#include <utility>

namespace quillmere {

SettingsTreeBuilder::SettingsTreeBuilder(std::size_t max_depth,
                                         std::vector<OverflowingNumber> overflowing)
    : max_depth_(max_depth), overflowing_(std::move(overflowing)) {}

template <typename Number>
SettingsMap SettingsTreeBuilder::number(Number value) {
    // Counted inside skipped members too, since callers run this before add_scalar() tests for
    // skipping; otherwise the ordinals would drift from those of the text.
    const std::size_t ordinal = numbers_seen_++;
    // Just the next entry is compared, so the list must be in ascending order. With ordinals 2 and
    // 5, the third number turns infinite, then the sixth.
    if (next_overflowing_ < overflowing_.size() &&
        overflowing_[next_overflowing_].ordinal == ordinal) {
        const bool negative = overflowing_[next_overflowing_++].negative;
        const double infinity = std::numeric_limits<double>::infinity();
        return SettingsMap(negative ? -infinity : infinity);
    }
    return SettingsMap(value);
}

bool SettingsTreeBuilder::add_scalar(SettingsMap value) {
    if (skipped_levels_ > 0) {
        return true;
    }
    if (open_.empty()) {
        root_ = std::move(value);
        return true;
    }
    SettingsMap& parent = *open_.back();
    if (parent.is_array()) {
        parent.push_back(std::move(value));
    } else {
        // A repeated name overwrites the earlier value, so the last one wins.
        parent[key_] = std::move(value);
    }
    return true;
}

bool SettingsTreeBuilder::open(SettingsMap container) {
    if (skipped_levels_ > 0) {
        ++skipped_levels_;
        return true;
    }
    if (open_.size() >= max_depth_) {
        // Too deep: drop what is built of the outermost member and skip the rest of it.
        if (open_.size() > 1) {
            SettingsMap& outer = *open_.front();
            if (outer.is_array()) {
                outer.erase(outer.size() - 1);
            } else {
                outer.erase(outer_key_);
            }
        }
        // The refused container and the open ones below the outermost still have to close: with a
        // limit of 3 and three open, that is 1 + 2 = 3 closing events.
        skipped_levels_ = open_.size();
        open_.resize(1);
        return true;
    }
    if (open_.empty()) {
        root_ = std::move(container);
        open_.push_back(&root_);
        return true;
    }
    SettingsMap& parent = *open_.back();
    if (parent.is_array()) {
        parent.push_back(std::move(container));
        // The pointer stays valid while stacked, because the parent gains no members until this
        // child closes.
        open_.push_back(&parent.back());
    } else {
        SettingsMap& slot = parent[key_];
        slot = std::move(container);
        open_.push_back(&slot);
    }
    return true;
}

bool SettingsTreeBuilder::close() {
    if (skipped_levels_ > 0) {
        --skipped_levels_;
    } else {
        open_.pop_back();
    }
    return true;
}

bool SettingsTreeBuilder::null() {
    return add_scalar(SettingsMap());
}

bool SettingsTreeBuilder::boolean(bool value) {
    return add_scalar(SettingsMap(value));
}

bool SettingsTreeBuilder::number_integer(std::int64_t value) {
    return add_scalar(number(value));
}

bool SettingsTreeBuilder::number_unsigned(std::uint64_t value) {
    return add_scalar(number(value));
}

bool SettingsTreeBuilder::number_float(double value, const std::string& /*text*/) {
    return add_scalar(number(value));
}

bool SettingsTreeBuilder::string(std::string& value) {
    return add_scalar(SettingsMap(std::move(value)));
}

bool SettingsTreeBuilder::binary(SettingsMap::binary_t& /*value*/) {
    return false;  // JSON text holds no binary values
}

bool SettingsTreeBuilder::start_object(std::size_t /*size*/) {
    return open(SettingsMap::object());
}

bool SettingsTreeBuilder::key(std::string& value) {
    if (skipped_levels_ > 0) {
        return true;
    }
    // Keys of nested objects overwrite key_, so the name open() needs for erasing is kept apart.
    if (open_.size() == 1) {
        outer_key_ = value;
    }
    key_ = std::move(value);
    return true;
}

bool SettingsTreeBuilder::end_object() {
    return close();
}

bool SettingsTreeBuilder::start_array(std::size_t /*size*/) {
    return open(SettingsMap::array());
}

bool SettingsTreeBuilder::end_array() {
    return close();
}

bool SettingsTreeBuilder::parse_error(std::size_t /*position*/, const std::string& /*token*/,
                                      const nlohmann::detail::exception& /*error*/) {
    return false;
}

}  // namespace quillmere
