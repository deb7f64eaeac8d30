#pragma once

#include "tray/desktop_notifier.h"

#include <QString>

#include <utility>
#include <vector>

namespace quillmere::testing {

// Keeps every notification instead of showing it; without a `service`, none is taken.
class RecordingNotifier : public DesktopNotifier {
  public:
    void notify(const QString& title, const QString& message) override {
        sent.emplace_back(title, message);
        if (!service && unheard()) {
            unheard()(title, message);
        }
    }
    std::vector<std::pair<QString, QString>> sent;
    bool service = true;
};

}  // namespace quillmere::testing
