#pragma once

#include <QProxyStyle>

namespace quillmere {

// The program's style over Fusion: check boxes in menus drawn in the palette's own colours. On the
// dark palette Fusion's frame of an unchecked box is a shade darker than the menu, invisible in a
// menu Qt draws itself (the tray's, under an X11 tray of the older kind).
class MenuIndicatorStyle : public QProxyStyle {
    Q_OBJECT
  public:
    // Takes `base`, which draws everything else.
    explicit MenuIndicatorStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quillmere
