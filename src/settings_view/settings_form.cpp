#include "app/quillmere.h"

namespace quillmere {

// The settings form lands with the settings view; the scrolling panel stays empty until then.
void Quillmere::build_settings() {}

}  // namespace quillmere
