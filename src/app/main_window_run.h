#pragma once

#include "app/window_seams.h"

namespace quillmere {

class CrashLog;
class SingleInstance;

// Shows the one main window over `seams` and runs the event loop until the window has closed,
// then ends the refresh workers that are still out. Returns the exit status of the process; a
// worker that cannot be ended makes the process end inside this call. Needs the application
// object. With `instance`, the claim this start holds: a hand-over brings the window up, no
// start is answered once the window is asked to close, and the claim is given up as soon as
// the window is gone, before the wait for the workers, so that a start made meanwhile runs a
// window of its own.
int run_main_window(CrashLog& crash_log, const WindowSeams& seams,
                    SingleInstance* instance = nullptr);

}  // namespace quillmere
