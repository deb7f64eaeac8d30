#pragma once

#include "tray/desktop_notifier.h"

#include <functional>

namespace quillmere {

// Sends notifications to the desktop's notification service over the session bus, without
// waiting for it; where the service does not answer, `fallback` shows the message instead (the
// tray's balloon), and where there is none either, nothing is shown. They carry the program's
// icon by its name where the icon theme has it (an installed copy), else the window icon's
// picture.
class FreedesktopNotifier : public DesktopNotifier {
  public:
    using Fallback = std::function<void(const QString& title, const QString& message)>;

    explicit FreedesktopNotifier(Fallback fallback);
    void notify(const QString& title, const QString& message) override;

  private:
    Fallback fallback_;
};

}  // namespace quillmere
