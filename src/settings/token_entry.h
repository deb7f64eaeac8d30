#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere {

// The password store's service under which every copy of the program keeps its token.
inline constexpr std::string_view TOKEN_SERVICE = "Quillmere";
// The one entry that every copy shared before each settings file had an entry of its own.
inline constexpr std::string_view SHARED_TOKEN_KEY = "deepseek-api-token";

// The key of the token's entry that belongs to `settings_file` (which need not exist yet; its
// folder should): SHARED_TOKEN_KEY, a colon and the file's absolute path with its folder
// resolved, so that every way of naming one file finds one entry and the user can tell in the
// password store which copy an entry belongs to. A path that is not UTF-8 can't be spelled in
// the store's text, so it is named by "sha256:" and the hex digest of its bytes instead.
std::string token_entry_key(const std::filesystem::path& settings_file);

}  // namespace quillmere
