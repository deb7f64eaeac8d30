#pragma once

#include <QString>

namespace quillmere {

// Where the program's few desktop notifications go.
class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    virtual void notify(const QString& title, const QString& message) = 0;
};

}  // namespace quillmere
