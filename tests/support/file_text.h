#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmere::testing {

// The bytes of a file as they are; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the bytes as given, replacing what the file held.
inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace quillmere::testing
