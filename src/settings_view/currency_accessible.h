#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace quillmere {

// What assistive technology reads of a currency label: its accessible name, and the code it
// shows as its value and description, read afresh each time, so that a code written later by a
// refresh or a save is the one spoken.
class CurrencyAccessible : public QAccessibleWidget {
  public:
    explicit CurrencyAccessible(QLabel* label);

    QString text(QAccessible::Text kind) const override;
};

}  // namespace quillmere
