#pragma once

namespace quillmere {

// The desktop entry's id (without ".desktop"): the name of the entry, the icon and the
// notifications' sender. Set once, in the top CMakeLists.txt.
inline constexpr char APP_ID[] = QUILLMERE_APP_ID;

}  // namespace quillmere
