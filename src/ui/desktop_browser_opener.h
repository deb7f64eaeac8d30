/*
 * Implements the opener through the desktop's own handler for addresses.
 */
#pragma once

#include "ui/browser_opener.h"

namespace quillmere {

class DesktopBrowserOpener : public BrowserOpener {
  public:
    void open(const QString& url) override;
};

}  // namespace quillmere
