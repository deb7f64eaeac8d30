#pragma once

#include "app/window_seams.h"
#include "support/fake_browser_opener.h"
#include "support/fake_wall_clock.h"
#include "support/recording_notifier.h"

#include <memory>
#include <utility>

namespace quillmere::testing {

// A window's seams over the given timers, boxes, service, store and workers; the wall clock, the
// browser and the desktop notifications are doubles.
inline WindowSeams double_seams(std::shared_ptr<UiTimers> timers,
                                std::shared_ptr<MessageBoxes> boxes,
                                std::shared_ptr<ServiceClient> service,
                                std::shared_ptr<SettingsStore> store,
                                std::shared_ptr<RefreshWorkers> workers) {
    WindowSeams seams;
    seams.timers = std::move(timers);
    seams.boxes = std::move(boxes);
    seams.clock = std::make_shared<FakeWallClock>();
    seams.browser = std::make_shared<FakeBrowserOpener>();
    seams.service = std::move(service);
    seams.store = std::move(store);
    seams.workers = std::move(workers);
    seams.notifier = std::make_shared<RecordingNotifier>();
    return seams;
}

}  // namespace quillmere::testing
