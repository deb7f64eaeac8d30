/*
 * Appends each requested URL to a list in call order and opens nothing.
 */
#pragma once

#include "ui/browser_opener.h"

#include <QStringList>

namespace quillmere::testing {

class FakeBrowserOpener : public BrowserOpener {
  public:
    void open(const QString& url) override { opened.append(url); }
    QStringList opened;
};

}  // namespace quillmere::testing
