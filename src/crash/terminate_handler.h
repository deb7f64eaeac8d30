#pragma once

namespace quillmere {

class CrashLog;

// Makes the process log an exception that nobody caught to `log`, then abort. `before_abort`,
// when given, runs between the two.
void install_terminate_handler(const CrashLog* log, void (*before_abort)() = nullptr);

}  // namespace quillmere
