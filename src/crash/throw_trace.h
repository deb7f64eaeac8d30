#pragma once

#include <string>
#include <vector>

namespace quillmere {

// The call trace of the last exception thrown on this thread, innermost call first, as readable
// frames. Every throw records it, so a handler that catches later can still tell where the
// exception came from: the definition replaces __cxa_throw for the whole process, which is why
// only the program and the crash-log test link it (qm_crash_capture).
std::vector<std::string> last_throw_trace();

}  // namespace quillmere
