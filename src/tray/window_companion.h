#pragma once

#include <filesystem>
#include <memory>

class QWidget;

namespace quillmere {

class BrowserOpener;
struct ReadNotes;
class CompanionWindow;
class DesktopCompanion;
class DesktopNotifier;
class TraySurface;
class OrderedFileWriter;
class WallClock;

// Connects the desktop companion to the window: the tray's actions act on the window, and the
// window's results and alert evaluations reach the companion as the figures it shows.
class WindowCompanion {
  public:
    // `notifier` and `tray` may be null, as for DesktopCompanion.
    WindowCompanion(CompanionWindow& window, std::shared_ptr<BrowserOpener> browser,
                    std::shared_ptr<DesktopNotifier> notifier, std::shared_ptr<TraySurface> tray,
                    std::filesystem::path history_file, std::shared_ptr<WallClock> clock,
                    std::shared_ptr<OrderedFileWriter> history_writer = nullptr);
    ~WindowCompanion();
    WindowCompanion(const WindowCompanion&) = delete;
    WindowCompanion& operator=(const WindowCompanion&) = delete;

    // `box` (the Live Balance box) gets the forecast as its tooltip and accessible description.
    void watch_live_balance(QWidget* box);

    // `balance_stored`: the result brought a balance that the window stored; `notes`: what the
    // answer said beside it.
    void result_applied(bool balance_stored, const ReadNotes& notes);
    // A save changed the token or the user name; `balance_read` when its check read a balance.
    void account_switched(bool balance_read, const ReadNotes& notes);
    // The window changed what it shows without a read.
    void figures_changed();
    void refresh_failed();
    void alert_evaluated(bool alert_active, bool alert_shown);
    // "Save & Fetch" stored the balance it read; the alert has been evaluated with it.
    void balance_saved();
    // The window has shown whether the account is verified.
    void verification_shown();

    DesktopCompanion& desktop() { return *companion_; }

  private:
    CompanionWindow& window_;
    std::shared_ptr<BrowserOpener> browser_;
    std::unique_ptr<DesktopCompanion> companion_;
};

}  // namespace quillmere
