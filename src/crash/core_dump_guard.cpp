/*
 * Clears the process's dumpable flag through prctl on Linux; elsewhere it reports false.
 */
#include "crash/core_dump_guard.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace quillmere {

bool keep_out_of_core_dumps() {
#if defined(__linux__)
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
    return false;
#endif
}

}  // namespace quillmere
