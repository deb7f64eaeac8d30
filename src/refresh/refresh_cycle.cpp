#include "refresh/refresh_cycle.h"

#include "net/service_client.h"
#include "refresh/refresh_target.h"
#include "refresh/refresh_workers.h"
#include "words/wording.h"

#include <system_error>
#include <utility>

namespace quillmere {
namespace {

constexpr int DRAIN_PERIOD_MS = 100;
constexpr int AUTO_REFRESH_MS = 30000;

FetchResult network_error_result(bool silent) {
    return {
        false, words::translate("Service", NETWORK_ERROR_MESSAGE.data()), 0.0, "USD", silent, false,
        0};
}

// The worker's whole life: both calls, then exactly one result on the queue, whatever happens.
// It owns everything it reads; the window may be gone by the time it posts.
void run_refresh_worker(ServiceClient& service, FetchQueue& queue, const RefreshRequest& request,
                        bool silent) noexcept {
    FetchResult result;
    try {
        const BalanceResult balance = service.fetch_balance(request.token);
        const HermesStatus hermes = service.hermes_probe(request.hermes_url);
        result.ok = balance.ok;
        result.msg = balance.message;
        result.balance = balance.balance;
        result.currency = balance.currency;
        result.silent = silent;
        result.hermes_now = hermes.up;
        result.sessions_now = hermes.active_sessions;
        result.parts = balance.parts;
        result.available = balance.available;
    } catch (...) {
        result = network_error_result(silent);
    }
    queue.put(std::move(result));
}

}  // namespace

RefreshCycle::RefreshCycle(RefreshTarget& target, const std::shared_ptr<UiTimers>& timers,
                           std::shared_ptr<ServiceClient> service,
                           std::shared_ptr<RefreshWorkers> workers, bool session_started)
    : target_(target),
      service_(std::move(service)),
      workers_(std::move(workers)),
      session_(session_started),
      auto_after_(timers),
      poll_after_(timers) {}

void RefreshCycle::refresh(bool silent) {
    // Once closing has begun no worker is started: its result would never be applied.
    if (refreshing_ || !target_.may_refresh()) {
        return;
    }
    refreshing_ = true;
    target_.refresh_started();
    auto job = [service = service_, queue = queue_, request = target_.refresh_request(), silent] {
        run_refresh_worker(*service, *queue, request, silent);
    };
    try {
        workers_->start(std::move(job));
    } catch (const std::system_error&) {
        // No thread to be had: the request fails like a network failure, so that the drain
        // still brings the button back.
        queue_->put(network_error_result(silent));
    }
}

void RefreshCycle::arm_drain() {
    poll_after_.arm(DRAIN_PERIOD_MS, [this] { drain(); });
}

void RefreshCycle::drain() {
    // A box opened while a result is applied runs the event loop, and the window may begin
    // closing meanwhile: then nothing more is applied and the drain stays disarmed.
    while (target_.still_running()) {
        auto result = queue_->take();
        if (!result) {
            break;
        }
        refreshing_ = false;
        target_.apply_result(*result);
    }
    if (target_.still_running()) {
        arm_drain();
    }
}

void RefreshCycle::schedule_periodic_refresh() {
    auto_after_.cancel();
    // No timer is armed once closing has begun (a box opened on the way may have let it begin).
    if (target_.wants_periodic_refresh()) {
        auto_after_.arm(AUTO_REFRESH_MS, [this] { refresh(false); });
    }
}

}  // namespace quillmere
