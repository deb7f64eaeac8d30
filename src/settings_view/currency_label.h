#pragma once

#include <QLabel>

namespace quillmere {

// The currency code beside the amount entry. Assistive technology reads it as "Currency" with
// the code as its value, so that "USD" or "CNY" is spoken and not only seen.
class CurrencyLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CurrencyLabel(const QString& code, QWidget* parent = nullptr);
};

}  // namespace quillmere
