#pragma once

#include <string>
#include <vector>

namespace quillmere {

// Turns raw return addresses into readable frames: the demangled function name where the symbol
// is known, then the module and the offset into it, which addr2line can resolve to file:line.
std::vector<std::string> describe_frames(void* const* frames, int count);

}  // namespace quillmere
