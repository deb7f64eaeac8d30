#pragma once

#include "tray/desktop_notifier.h"

namespace quillmere {

// Sends notifications to the desktop's notification service over the session bus, without
// waiting for it; those that no service takes go where on_unheard() says. They carry the
// program's icon by its name where the icon theme has it (an installed copy), else the window
// icon's picture.
class FreedesktopNotifier : public DesktopNotifier {
  public:
    explicit FreedesktopNotifier(Unheard unheard = nullptr);
    void notify(const QString& title, const QString& message) override;
};

}  // namespace quillmere
