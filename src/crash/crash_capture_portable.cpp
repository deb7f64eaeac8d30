// Crash capture where the platform offers no call traces or POSIX signals: uncaught exceptions
// are still logged (without the calls that led to them); fatal signals are left to the system.

#include "crash/crash_log.h"
#include "crash/terminate_handler.h"

namespace quillmere {

void CrashLog::install_process_handlers() {
    install_terminate_handler(this);
}

}  // namespace quillmere
