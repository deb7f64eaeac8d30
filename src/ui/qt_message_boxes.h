#pragma once

#include "ui/message_boxes.h"

namespace quillmere {

// Real modal QMessageBoxes over the active window.
class QtMessageBoxes : public MessageBoxes {
  public:
    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
};

}  // namespace quillmere
