#pragma once

#include <QString>

#include <algorithm>

namespace quillmere {

// The part of `text` that an accessible text interface asks for by offsets: an end below 0 is
// the text's end, and offsets beyond the text are brought back into it.
inline QString accessible_text_range(const QString& text, int start_offset, int end_offset) {
    const auto size = static_cast<int>(text.size());
    const int end = end_offset < 0 ? size : std::min(end_offset, size);
    const int start = std::clamp(start_offset, 0, end);
    return text.mid(start, end - start);
}

}  // namespace quillmere
