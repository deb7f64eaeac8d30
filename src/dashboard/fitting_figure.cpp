/*
 * Draws a label's text at the largest pixel size, from its own font's down to a floor, at which it
 * fits the width without being elided. The size is searched for again at each call and never
 * stored, so a resize or a new text leaves nothing to invalidate. Painting goes through the same
 * two queries that callers can use, so both agree.
 */
#include "dashboard/fitting_figure.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quillmere {

// The floor is capped at the font's own size, so it can never enlarge a figure. The font must be
// sized in pixels: pixelSize() is -1 for one sized in points.
FittingFigure::FittingFigure(const QString& text, const QFont& font, int floor_pixel_size,
                             QWidget* parent)
    : QLabel(text, parent), floor_pixel_size_(std::min(floor_pixel_size, font.pixelSize())) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
}

QFont FittingFigure::font_at(int pixel_size) const {
    QFont sized = font();
    sized.setPixelSize(pixel_size);
    return sized;
}

QSize FittingFigure::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int width = QFontMetrics(font_at(floor_pixel_size_)).horizontalAdvance(text());
    return {width + margins.left() + margins.right(),
            QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}

QSize FittingFigure::minimumSizeHint() const {
    return sizeHint();
}

QFont FittingFigure::drawn_font() const {
    const int room = contentsRect().width();
    // From 18 with a floor of 11 this tries 18 down to 12; 11 is returned untested, and
    // drawn_text() then elides if it must.
    for (int size = font().pixelSize(); size > floor_pixel_size_; --size) {
        const QFont sized = font_at(size);
        // Eliding measures a little more strictly than the advance does; a size that fits by the
        // advance alone can still come out cut short.
        if (QFontMetrics(sized).elidedText(text(), Qt::ElideRight, room) == text()) {
            return sized;
        }
    }
    return font_at(floor_pixel_size_);
}

QString FittingFigure::drawn_text() const {
    return QFontMetrics(drawn_font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void FittingFigure::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setFont(drawn_font());
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          drawn_text(), foregroundRole());
}

}  // namespace quillmere
