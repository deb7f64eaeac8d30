#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillmere::testing {

// Root passes every permission check. Taking CAP_DAC_OVERRIDE out of this thread's effective set
// (it stays permitted, so it can come back) makes a read-only folder read-only for it too, and
// for the threads it starts from then on, a settings file's writer among them. Under any other
// user it does nothing: the checks already hold.
class PermissionChecksForRoot {
  public:
    PermissionChecksForRoot() {
        if (geteuid() != 0 || syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~PermissionChecksForRoot() {
        if (active_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    PermissionChecksForRoot(const PermissionChecksForRoot&) = delete;
    PermissionChecksForRoot& operator=(const PermissionChecksForRoot&) = delete;

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace quillmere::testing
