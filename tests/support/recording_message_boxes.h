#pragma once

#include "ui/message_boxes.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace quillmere::testing {

// Records every box instead of showing it; a test may act while a box is "open". A box of
// show_without_waiting stays open, unanswered, until the test answers it or close_all() runs.
class RecordingMessageBoxes : public MessageBoxes {
  public:
    struct Box {
        QString kind;  // "information", "warning" or "error"
        QString title;
        QString text;
        bool waited = true;  // false for show_without_waiting
    };

    void information(const QString& title, const QString& text) override {
        record("information", title, text);
    }
    void warning(const QString& title, const QString& text) override {
        record("warning", title, text);
    }
    void error(const QString& title, const QString& text) override { record("error", title, text); }
    void show_without_waiting(BoxKind kind, const QString& title, const QString& text,
                              std::function<void()> closed) override {
        boxes.push_back({kind_name(kind), title, text, false});
        unanswered_.push_back(std::move(closed));
    }
    // Records that the open boxes were closed for the user; a box the test still "holds" in
    // while_open returns as soon as while_open does, and the unanswered ones close now.
    void close_all() override {
        ++closed_for_user;
        while (answer()) {
        }
    }

    // The user answers the oldest box of show_without_waiting still open; false if none is.
    bool answer() {
        if (unanswered_.empty()) {
            return false;
        }
        auto closed = std::move(unanswered_.front());
        unanswered_.erase(unanswered_.begin());
        if (closed) {
            closed();
        }
        return true;
    }
    std::size_t unanswered() const { return unanswered_.size(); }

    std::vector<Box> boxes;
    // Runs while a box that is waited for is open, as the user's actions would.
    std::function<void(const Box&)> while_open;
    int closed_for_user = 0;

  private:
    static QString kind_name(BoxKind kind) {
        switch (kind) {
            case BoxKind::information:
                return QStringLiteral("information");
            case BoxKind::warning:
                return QStringLiteral("warning");
            case BoxKind::error:
                break;
        }
        return QStringLiteral("error");
    }

    void record(const QString& kind, const QString& title, const QString& text) {
        boxes.push_back({kind, title, text});
        if (while_open) {
            while_open(boxes.back());
        }
    }

    std::vector<std::function<void()>> unanswered_;
};

}  // namespace quillmere::testing
