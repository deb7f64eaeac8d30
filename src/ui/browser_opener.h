#pragma once

#include <QString>

namespace quillmere {

// Opens an address in the user's default web browser; the outcome is not reported.
class BrowserOpener {
  public:
    virtual ~BrowserOpener() = default;
    virtual void open(const QString& url) = 0;
};

}  // namespace quillmere
