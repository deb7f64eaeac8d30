#pragma once

#include <QString>

namespace quillmere {

// Modal message boxes; each call returns once the user has closed the box.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void information(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
};

}  // namespace quillmere
