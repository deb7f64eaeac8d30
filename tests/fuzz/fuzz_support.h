#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace quillmere::fuzz {

// A broken property aborts, so that libFuzzer and the corpus replay both report it; assert()
// would vanish from the Release build.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property broken: %s\n", property);
        std::abort();
    }
}

// One folder for the whole run, in memory where the system offers it, removed at the end.
inline const std::filesystem::path& scratch_folder() {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "quillmere-fuzz-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "a folder for the file");
        std::atexit([] { fs::remove_all(scratch_folder()); });
        return fs::path(pattern);
    }();
    return folder;
}

// Writes the bytes as given, replacing what the file held.
inline void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string_view input_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input as form fields, one per line: seeds stay readable and each field can take any
// bytes but a line break. Fields beyond the input are absent.
inline std::vector<std::string> split_fields(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

}  // namespace quillmere::fuzz
