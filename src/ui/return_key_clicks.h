#pragma once

#include <QObject>

class QAbstractButton;

namespace quillmere {

// Return and keypad Enter click a focused button, as Space does: on a desktop a hand reaches
// for either. Qt gives a plain push button outside a dialog Space alone. Made as the button's
// child; it lives as long as the button.
class ReturnKeyClicks : public QObject {
    Q_OBJECT
  public:
    explicit ReturnKeyClicks(QAbstractButton* button);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractButton* button_;
};

}  // namespace quillmere
