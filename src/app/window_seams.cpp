/*
 * Builds the set of outside services the shipped program runs on, each held by a shared_ptr so
 * that several holders can keep it alive.
 */
#include "app/window_seams.h"

#include "net/network_service_client.h"
#include "refresh/refresh_workers.h"
#include "settings/app_dir.h"
#include "settings/keychain_settings_store.h"
#include "settings/settings_store.h"
#include "ui/desktop_browser_opener.h"
#include "ui/qt_message_boxes.h"
#include "ui/qt_ui_timers.h"
#include "ui/system_wall_clock.h"

namespace quillmere {

WindowSeams real_seams() {
    // notifier, tray and opacity stay empty, which selects the desktop's own services and the
    // platform's opacity method.
    WindowSeams seams;
    seams.timers = std::make_shared<QtUiTimers>();
    seams.boxes = std::make_shared<QtMessageBoxes>();
    seams.clock = std::make_shared<SystemWallClock>();
    seams.browser = std::make_shared<DesktopBrowserOpener>();
    seams.service = std::make_shared<NetworkServiceClient>();
    // The secret service answers while the caller goes on; the window's settings load collects
    // the token.
    const std::filesystem::path folder = settings_dir();
    seams.store = keychain_settings_store(folder);
    // Must follow the line that creates the store, and derives its folder from the same settings
    // folder.
    seams.store->read_first_from(first_read_settings_dir(folder));
    seams.workers = std::make_shared<RefreshWorkers>();
    return seams;
}

}  // namespace quillmere
