/*
 * Keeps the log and the callback in file-level pointers, because a terminate handler takes no
 * arguments; on_terminate reads them when the runtime calls it. The log is not owned, so it must
 * stay alive until the process ends.
 */
#include "crash/terminate_handler.h"

#include "crash/crash_log.h"

#include <cstdlib>
#include <exception>

namespace quillmere {
namespace {

const CrashLog* process_log = nullptr;
void (*process_before_abort)() = nullptr;

void on_terminate() {
    // std::terminate can also run with no exception in flight, for example when a joinable
    // std::thread is destroyed; there is nothing to log then.
    if (process_log != nullptr && std::current_exception()) {
        process_log->log_current_exception();
    }
    if (process_before_abort != nullptr) {
        process_before_abort();
    }
    std::abort();
}

}  // namespace

void install_terminate_handler(const CrashLog* log, void (*before_abort)()) {
    process_log = log;
    process_before_abort = before_abort;
    std::set_terminate(on_terminate);
}

}  // namespace quillmere
