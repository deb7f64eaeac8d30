#include "crash/throw_trace.h"

#include "crash/frame_description.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace quillmere {
namespace {

constexpr int MAX_FRAMES = 64;

struct RecordedThrow {
    std::array<void*, MAX_FRAMES> frames{};
    int count = 0;
};

thread_local RecordedThrow last_throw;

using Thrower = void (*)(void*, std::type_info*, void (*)(void*));

// The C++ runtime's own __cxa_throw: the next definition after this one. Looked up at the first
// throw rather than at load, so that a throw from another static initializer still finds it.
// RTLD_DEFAULT would find this replacement again; if there is no next definition, no exception
// can be thrown at all, so the program stops here instead of calling through null.
Thrower runtime_throw() {
    static const Thrower found = [] {
        const auto next = reinterpret_cast<Thrower>(dlsym(RTLD_NEXT, "__cxa_throw"));
        if (next == nullptr) {
            std::fputs("quillmere: the C++ runtime's __cxa_throw was not found, aborting\n",
                       stderr);
            std::abort();
        }
        return next;
    }();
    return found;
}

}  // namespace

std::vector<std::string> last_throw_trace() {
    return describe_frames(last_throw.frames.data(), last_throw.count);
}

}  // namespace quillmere

// Every throw passes through here first: remember where it happened, then throw as usual.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime's own name, which this replaces
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
    const quillmere::Thrower real_throw = quillmere::runtime_throw();
    std::array<void*, quillmere::MAX_FRAMES + 1> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    // Frame 0 is this function; the thrower starts at frame 1.
    auto& recorded = quillmere::last_throw;
    recorded.count = std::max(count - 1, 0);
    std::copy_n(frames.begin() + 1, recorded.count, recorded.frames.begin());
    real_throw(object, type, destructor);
    __builtin_unreachable();
}
