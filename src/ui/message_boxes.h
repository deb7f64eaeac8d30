#pragma once

#include <QString>

namespace quillmere {

// Modal message boxes; each call returns once the user has closed the box, or once
// close_all() has closed it for them.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void information(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    // Closes every box that is open now, as if the user had dismissed it.
    virtual void close_all() = 0;
};

}  // namespace quillmere
