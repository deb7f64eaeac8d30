/*
 * Runs the C++ ABI's demangler where its header exists, and otherwise, or when demangling fails,
 * returns the input text unchanged.
 */
#include "crash/demangled_name.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

namespace quillmere {

std::string demangled_name(const char* mangled) {
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the owner releases it with free rather
    // than delete.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    if (status == 0 && readable) {
        return readable.get();
    }
#endif
    return mangled;
}

}  // namespace quillmere
