#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace quillmere {

// Where the program's few desktop notifications go.
class DesktopNotifier {
  public:
    // Hears of a notification that no notification service took.
    using Unheard = std::function<void(const QString& title, const QString& message)>;

    virtual ~DesktopNotifier() = default;
    virtual void notify(const QString& title, const QString& message) = 0;

    // Where later notifications go that no service takes: at once, or when the service's
    // answer (or its silence) says so.
    void on_unheard(Unheard unheard) { unheard_ = std::move(unheard); }

  protected:
    const Unheard& unheard() const { return unheard_; }

  private:
    Unheard unheard_;
};

}  // namespace quillmere
