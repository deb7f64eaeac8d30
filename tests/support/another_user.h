#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quillmere::testing {

// "nobody": a local user other than the one who runs the tests.
inline constexpr uid_t ANOTHER_USER = 65534;

// Only root can act as another user.
inline bool can_act_as_another_user() {
    return geteuid() == 0;
}

// Runs `step` in a child process that has become ANOTHER_USER (its groups too), as another local
// user would act; true when the step ran and returned true.
inline bool as_another_user(const std::function<bool()>& step) {
    if (!can_act_as_another_user()) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(ANOTHER_USER) != 0 || setuid(ANOTHER_USER) != 0) {
            _exit(2);
        }
        _exit(step() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace quillmere::testing
