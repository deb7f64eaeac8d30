#pragma once

#include "app/window_opacity.h"

#include <memory>
#include <optional>

namespace quillmere {

class UiTimers;
class MessageBoxes;
class WallClock;
class BrowserOpener;
class ServiceClient;
class SettingsStore;
class RefreshWorkers;
class DesktopNotifier;
class TraySurface;

// Everything the window takes from outside itself. The shipped program uses real_seams();
// tests pass doubles.
struct WindowSeams {
    std::shared_ptr<UiTimers> timers;
    std::shared_ptr<MessageBoxes> boxes;
    std::shared_ptr<WallClock> clock;
    std::shared_ptr<BrowserOpener> browser;
    // Shared with refresh workers, which may outlive the window.
    std::shared_ptr<ServiceClient> service;
    std::shared_ptr<SettingsStore> store;
    // Where refresh workers run; the end of the process waits for them, the window never does.
    std::shared_ptr<RefreshWorkers> workers;
    // Null: the desktop's notification service, else the tray's balloon.
    std::shared_ptr<DesktopNotifier> notifier;
    // Null: the desktop's own tray.
    std::shared_ptr<TraySurface> tray;
    // Unset: the method of the platform the window runs on (opacity_method).
    std::optional<OpacityMethod> opacity;
};

// Also sends the token's read to the secret service, so make them before other start-up
// work that the read can overlap. Needs the application object and its name.
WindowSeams real_seams();

}  // namespace quillmere
