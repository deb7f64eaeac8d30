#include "app/throw_trace.h"

#include "app/frame_description.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <typeinfo>

namespace quillmere {
namespace {

constexpr int MAX_FRAMES = 64;

struct RecordedThrow {
    std::array<void*, MAX_FRAMES> frames{};
    int count = 0;
};

thread_local RecordedThrow last_throw;

}  // namespace

std::vector<std::string> last_throw_trace() {
    return describe_frames(last_throw.frames.data(), last_throw.count);
}

}  // namespace quillmere

// Every throw passes through here first: remember where it happened, then throw as usual.
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
    using Thrower = void (*)(void*, std::type_info*, void (*)(void*));
    static const auto real_throw = reinterpret_cast<Thrower>(dlsym(RTLD_NEXT, "__cxa_throw"));
    auto& recorded = quillmere::last_throw;
    // Frame 0 is this function; the thrower starts at frame 1.
    const int count = backtrace(recorded.frames.data(), quillmere::MAX_FRAMES);
    recorded.count = count > 1 ? count - 1 : 0;
    std::copy(recorded.frames.begin() + 1, recorded.frames.begin() + count,
              recorded.frames.begin());
    real_throw(object, type, destructor);
    __builtin_unreachable();
}
