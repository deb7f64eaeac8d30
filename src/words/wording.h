#pragma once

// Texts a user reads, from code that knows nothing of Qt. lupdate collects them from the
// translate() calls and QT_TRANSLATE_NOOP marks; the program installs a lookup into its
// translations at start-up, and without one every text stays the English source.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace quillmere::words {

using Lookup = std::string (*)(const char* context, const char* source);

inline std::atomic<Lookup> installed_lookup{nullptr};

// Set once before any worker thread starts; null goes back to English.
inline void install_lookup(Lookup lookup) {
    installed_lookup.store(lookup);
}

// Named so that lupdate takes `context` and `source` as one message.
inline std::string translate(const char* context, const char* source) {
    const Lookup lookup = installed_lookup.load();
    return lookup != nullptr ? lookup(context, source) : std::string(source);
}

// `pattern` with %1 to %9 replaced by `args` in one pass, as QString::arg would: text inside an
// argument is never replaced again, and a % before anything else stays as it is.
inline std::string fill(std::string_view pattern, const std::vector<std::string>& args) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next >= '1' && next <= '9') {
            const auto index = static_cast<std::size_t>(next - '1');
            if (index < args.size()) {
                text.append(args[index]);
                ++i;
                continue;
            }
        }
        text.push_back(pattern[i]);
    }
    return text;
}

}  // namespace quillmere::words
