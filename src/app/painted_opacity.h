#pragma once

#include <QList>
#include <QPointer>

class QGraphicsOpacityEffect;
class QWidget;

namespace quillmere {

// Fades a top-level window by drawing it with an alpha into a translucent surface, for window
// systems that blend what a client draws but take no opacity of a window (Wayland). Each part
// that the window's layout holds fills its own background and is drawn through an opacity
// effect; the parts tile the window, so every pixel of it gets the same alpha. Build it before
// the window is first shown, once its layout holds its parts.
class PaintedOpacity {
  public:
    explicit PaintedOpacity(QWidget& window);

    void set(double alpha);

  private:
    QList<QPointer<QGraphicsOpacityEffect>> effects_;
};

}  // namespace quillmere
