#pragma once

#include "app/window_seams.h"

#include <functional>

namespace quillmere {

class CrashLog;
class Quillmere;

// Shows the one main window over `seams` and runs the event loop until the window has closed,
// then ends the refresh workers that are still out. Returns the exit status of the process; a
// worker that cannot be ended makes the process end inside this call. Needs the application
// object. `window_made`, when given, sees the window once it is shown, before the event loop.
int run_main_window(CrashLog& crash_log, WindowSeams seams,
                    const std::function<void(Quillmere&)>& window_made = {});

}  // namespace quillmere
