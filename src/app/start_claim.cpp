#include "app/start_claim.h"

#include "instance/single_instance.h"

#include <chrono>
#include <cstdio>

namespace quillmere {
namespace {

// How long a second start keeps trying to reach the running copy, which answers at once from
// a thread of its own: the wait covers a copy that is just starting or just ending.
constexpr std::chrono::milliseconds HANDOVER_BOUND{3000};

}  // namespace

std::optional<int> settle_start_claim(SingleInstance& instance,
                                      const QByteArray& activation_token) {
    switch (instance.claim(activation_token, HANDOVER_BOUND)) {
        case SingleInstance::Claim::handed_over:
            return 0;
        case SingleInstance::Claim::unanswered:
            std::fprintf(stderr, "quillmere: %s\n", qPrintable(instance.failure()));
            return 1;
        case SingleInstance::Claim::unguarded:
        case SingleInstance::Claim::first:
            if (!instance.failure().isEmpty()) {
                std::fprintf(stderr, "quillmere: %s\n", qPrintable(instance.failure()));
            }
            break;
    }
    return std::nullopt;
}

}  // namespace quillmere
