// Crash capture where the platform offers no call traces or POSIX signals: uncaught exceptions
// are still logged (without the calls that led to them); fatal signals are left to the system.

#include "app/crash_log.h"

#include <cstdlib>
#include <exception>

namespace quillmere {
namespace {

const CrashLog* process_log = nullptr;

void on_terminate() {
    if (process_log != nullptr && std::current_exception()) {
        process_log->log_current_exception();
    }
    std::abort();
}

}  // namespace

void CrashLog::install_process_handlers() {
    process_log = this;
    std::set_terminate(on_terminate);
}

}  // namespace quillmere
