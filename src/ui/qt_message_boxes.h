#pragma once

#include "ui/message_boxes.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <vector>

namespace quillmere {

// Message boxes that are modal for input but not for the window system. A box blocks keys,
// clicks and the wheel everywhere else in the program while it waits; the main window's close
// request still gets through, because Qt drops close requests for windows blocked by a modal
// dialog, and closing must never be refused.
class QtMessageBoxes : public QObject, public MessageBoxes {
    Q_OBJECT
  public:
    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    void show_without_waiting(BoxKind kind, const QString& title, const QString& text,
                              std::function<void()> closed) override;
    void close_all() override;
    ~QtMessageBoxes() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_and_wait(QMessageBox::Icon icon, const QString& title, const QString& text);
    // Puts the box on screen in front of the main window and takes input away from the rest.
    void present(QMessageBox& box, const QString& title);
    void forget(QMessageBox* box);

    // Open boxes, oldest first; the newest takes the input.
    std::vector<QPointer<QMessageBox>> open_;
    // The boxes of show_without_waiting among them, which this object owns.
    std::vector<QPointer<QMessageBox>> unwaited_;
};

}  // namespace quillmere
