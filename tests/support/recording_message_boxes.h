#pragma once

#include "ui/message_boxes.h"

#include <QString>

#include <functional>
#include <vector>

namespace quillmere::testing {

// Records every box instead of showing it; a test may act while a box is "open".
class RecordingMessageBoxes : public MessageBoxes {
  public:
    struct Box {
        QString kind;  // "information", "warning" or "error"
        QString title;
        QString text;
    };

    void information(const QString& title, const QString& text) override {
        record("information", title, text);
    }
    void warning(const QString& title, const QString& text) override {
        record("warning", title, text);
    }
    void error(const QString& title, const QString& text) override { record("error", title, text); }
    // Records that the open boxes were closed for the user; a box the test still "holds" in
    // while_open returns as soon as while_open does.
    void close_all() override { ++closed_for_user; }

    std::vector<Box> boxes;
    // Runs while a box is open, as the user's actions would.
    std::function<void(const Box&)> while_open;
    int closed_for_user = 0;

  private:
    void record(const QString& kind, const QString& title, const QString& text) {
        boxes.push_back({kind, title, text});
        if (while_open) {
            while_open(boxes.back());
        }
    }
};

}  // namespace quillmere::testing
