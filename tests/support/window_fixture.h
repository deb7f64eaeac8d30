#pragma once

#include "app/quillmere.h"
#include "refresh/refresh_workers.h"
#include "support/fake_browser_opener.h"
#include "support/fake_service_client.h"
#include "support/fake_ui_timers.h"
#include "support/fake_wall_clock.h"
#include "support/memory_credential_store.h"
#include "support/recording_message_boxes.h"
#include "support/recording_notifier.h"
#include "support/recording_tray.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace quillmere {
class OrderedFileWriter;
}

namespace quillmere::testing {

// A window built over test doubles, with its settings file in a private temporary folder.
class WindowFixture {
  public:
    WindowFixture();
    ~WindowFixture();

    // Writes the settings file the window will find (raw text, written as given).
    void write_settings_file(const std::string& text);
    // Both wait until the window's saves so far are on disk.
    std::string read_settings_file() const;
    bool settings_file_exists() const;
    void wait_for_writes() const;

    // Builds the window; call once. The window is shown (offscreen) like the program does.
    Quillmere& start();
    Quillmere& window() { return *window_; }

    // Waits until every refresh worker has posted its result, then lets 100 ms pass so that one
    // drain applies the results. Complete held calls first.
    void finish_refreshes();
    // A silent refresh, as the periodic one is, answered with `result` and applied.
    void refresh_with(const BalanceResult& result);
    // The same for a read of `balance`.
    void refresh_to(double balance, const char* currency = "USD");
    // Lets the history file be read and the tray look for its place, as the event loop would.
    void settle_companion();

    std::shared_ptr<FakeWallClock> clock = std::make_shared<FakeWallClock>();
    std::shared_ptr<FakeUiTimers> timers = std::make_shared<FakeUiTimers>(clock.get());
    std::shared_ptr<RecordingMessageBoxes> boxes = std::make_shared<RecordingMessageBoxes>();
    std::shared_ptr<FakeBrowserOpener> browser = std::make_shared<FakeBrowserOpener>();
    std::shared_ptr<FakeServiceClient> service = std::make_shared<FakeServiceClient>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<RefreshWorkers> workers = std::make_shared<RefreshWorkers>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<RecordingTray> tray = std::make_shared<RecordingTray>();
    // As under X11: the window system fades the window. Unset, the platform's method.
    std::optional<OpacityMethod> opacity = OpacityMethod::window_system;
    // Writes the settings file of every window built on this fixture; made at the first start
    // when the test gives none.
    std::shared_ptr<OrderedFileWriter> writer;
    QTemporaryDir dir;
    // Where saves that rewrite the settings file in place keep their copy, as the per-user folder
    // does for the program.
    QTemporaryDir copies;

  private:
    std::unique_ptr<Quillmere> window_;
};

}  // namespace quillmere::testing
