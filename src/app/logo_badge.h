#pragma once

#include <QWidget>

namespace quillmere {

// The round lightning badge at the left of the header.
class LogoBadge : public QWidget {
    Q_OBJECT
  public:
    explicit LogoBadge(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillmere
