/*
 * Looks each address up with dladdr and formats it as one line of text, in the order of the input.
 * An address inside a loaded module gives name, module and offset; any other gives only the raw
 * pointer.
 */
#include "crash/frame_description.h"

#include "crash/demangled_name.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace quillmere {
namespace {

std::string base_name(const char* path) {
    std::string text = path != nullptr ? path : "?";
    const auto slash = text.rfind('/');
    // "/usr/lib/libfoo.so" becomes "libfoo.so"; a path without a slash stays whole.
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

std::vector<std::string> describe_frames(void* const* frames, int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        std::string line;
        char offset[64];
        if (dladdr(frames[i], &info) != 0) {
            // dladdr can find the module but no symbol, as for a static function, so the name
            // needs its own null check.
            line = info.dli_sname != nullptr ? demangled_name(info.dli_sname) : std::string("??");
            const auto from = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            // Measured from the module's load base, so it doesn't change when the module is loaded
            // elsewhere: 0x7f0000001234 in a module at 0x7f0000000000 gives 0x1234.
            std::snprintf(
                offset, sizeof offset, "%#zx",
                static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(frames[i]) - from));
            line += " [" + base_name(info.dli_fname) + " +" + offset + "]";
        } else {
            std::snprintf(offset, sizeof offset, "%p", frames[i]);
            line = std::string("?? [") + offset + "]";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace quillmere
