/*
 * Keeps a list of shapes, renders it into a pixmap and copies the exposed parts of that pixmap to
 * the screen. Changes to the shapes or background mark the pixmap stale, and the next paint
 * rebuilds it. The highlight border is painted straight onto the widget after the copy, so
 * changing it leaves the pixmap valid. The reading is separate from the shapes: it draws nothing
 * and serves the accessible interface alone.
 */
#include "dashboard/meter_canvas.h"

#include "dashboard/meter_accessible.h"

#include <QAccessible>
#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <type_traits>

namespace quillmere {

namespace {

QPen outline_pen(const QString& outline) {
    return outline.isEmpty() ? QPen(Qt::NoPen) : QPen(QColor(outline), 1.0);
}

// A stroke is centred on the path; pulling the box in by half the pen keeps the outline inside
// it, so shapes touching the canvas edge are not clipped.
QRectF stroke_inside(const QRectF& box, const QString& outline) {
    if (outline.isEmpty()) {
        return box;
    }
    // A box from 0 to 34 becomes 0.5 to 33.5, and the pen of width 1 then covers exactly 0 to 34.
    return box.adjusted(0.5, 0.5, -0.5, -0.5);
}

QRectF rect_centred_on(const QPointF& centre, const QSizeF& size) {
    QRectF rect(QPointF(), size);
    rect.moveCenter(centre);
    return rect;
}

QAccessibleInterface* meter_accessible(const QString& class_name, QObject* object) {
    auto* canvas = qobject_cast<MeterCanvas*>(object);
    // Qt asks with the name of the object's class and then of its bases. Null for the other names
    // and objects lets the search go on to other factories.
    if (canvas == nullptr ||
        class_name != QLatin1String(MeterCanvas::staticMetaObject.className())) {
        return nullptr;
    }
    return new MeterAccessible(canvas);
}

}  // namespace

MeterCanvas::MeterCanvas(QWidget* parent) : QWidget(parent) {
    // A local static runs its initialiser once, so the factory is installed with the first canvas
    // and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(meter_accessible);
        return true;
    }();
    (void)installed;
    // Qt no longer clears the background before a paint, so paintEvent must cover each exposed
    // pixel; the filled pixmap does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MeterCanvas::set_reading(double percent) {
    if (percent == reading_) {
        return;
    }
    reading_ = percent;
    // The new reading is stored first, because a listener may query the canvas while the event is
    // being delivered.
    QAccessibleValueChangeEvent changed(this, percent);
    QAccessible::updateAccessibility(&changed);
}

void MeterCanvas::set_background(const QString& color) {
    background_ = color;
    shapes_changed();
}

void MeterCanvas::add_ellipse(const QRectF& box, const QString& fill, const QString& outline) {
    shapes_.emplace_back(CanvasEllipse{box, fill, outline});
    shapes_changed();
}

void MeterCanvas::add_rectangle(const QRectF& box, const QString& fill, const QString& outline) {
    shapes_.emplace_back(CanvasRectangle{box, fill, outline});
    shapes_changed();
}

void MeterCanvas::add_line(const QLineF& line, const QString& color, double width) {
    shapes_.emplace_back(CanvasLine{line, color, width});
    shapes_changed();
}

void MeterCanvas::add_text(const QPointF& centre, const QString& text, const QString& color,
                           const QFont& font) {
    shapes_.emplace_back(CanvasText{centre, text, color, font});
    shapes_changed();
}

void MeterCanvas::clear() {
    shapes_.clear();
    shapes_changed();
}

// update() only schedules a paint, so a clear() followed by a run of added shapes costs one
// rebuild, not one for each call.
void MeterCanvas::shapes_changed() {
    drawn_stale_ = true;
    update();
}

void MeterCanvas::set_highlight(int thickness, const QString& color) {
    // While the border is hidden a new colour changes no pixel, so it is stored without a repaint.
    if (thickness == highlight_thickness_ && (thickness == 0 || color == highlight_color_)) {
        highlight_color_ = color;
        return;
    }
    // The larger of the two thicknesses covers both the old border and the new: going from 2 to 0
    // must still repaint the 2 pixels being uncovered.
    const int widest = std::max(thickness, highlight_thickness_);
    highlight_thickness_ = thickness;
    highlight_color_ = color;
    update(highlight_ring(widest));
}

QRegion MeterCanvas::highlight_ring(int thickness) const {
    const QRect outer = rect();
    // On a 390 by 34 canvas a thickness of 2 cuts out the inner 386 by 30.
    return QRegion(outer).subtracted(
        QRegion(outer.adjusted(thickness, thickness, -thickness, -thickness)));
}

QSize MeterCanvas::sizeHint() const {
    return {390, 34};
}

QSize MeterCanvas::minimumSizeHint() const {
    return {34, 34};
}

void MeterCanvas::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: 390 by 34 at a ratio of 1.5 needs 585 by 51. Moving to
    // a screen with another ratio therefore rebuilds it even when the widget's size stays the
    // same.
    if (drawn_stale_ || drawn_.size() != size() * ratio || drawn_.devicePixelRatio() != ratio) {
        drawn_ = QPixmap(size() * ratio);
        // Set before the painter opens, so that draw_shapes can work in widget coordinates.
        drawn_.setDevicePixelRatio(ratio);
        QPainter shapes(&drawn_);
        draw_shapes(shapes);
        drawn_stale_ = false;
    }

    QPainter painter(this);
    // The target is in widget coordinates and the source in the pixmap's own pixels, hence the
    // scaling: a strip of 390 by 2 at a ratio of 1.5 reads 585 by 3.
    for (const QRect& part : event->region()) {
        painter.drawPixmap(part, drawn_,
                           QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    }
    if (highlight_thickness_ > 0) {
        // The pen is centred on its path, so a border of 2 drawn 1 pixel in covers 0 to 2, the
        // same pixels highlight_ring gives.
        const double half = highlight_thickness_ / 2.0;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(highlight_color_), highlight_thickness_));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}

void MeterCanvas::draw_shapes(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // This must come first: a new QPixmap holds undefined pixels until it is filled.
    painter.fillRect(rect(),
                     background_.isEmpty() ? palette().window().color() : QColor(background_));

    // Shapes are painted in the order they were added, later ones over earlier ones.
    for (const CanvasShape& shape : shapes_) {
        std::visit(
            [&painter, this](const auto& s) {
                using Shape = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<Shape, CanvasEllipse>) {
                    painter.setPen(outline_pen(s.outline));
                    painter.setBrush(QColor(s.fill));
                    painter.drawEllipse(stroke_inside(s.box, s.outline));
                } else if constexpr (std::is_same_v<Shape, CanvasRectangle>) {
                    painter.setPen(outline_pen(s.outline));
                    painter.setBrush(QColor(s.fill));
                    painter.drawRect(stroke_inside(s.box, s.outline));
                } else if constexpr (std::is_same_v<Shape, CanvasLine>) {
                    // A flat cap ends the line at its end points; QPen's default square cap would
                    // add half the width at either end.
                    painter.setPen(QPen(QColor(s.color), s.width, Qt::SolidLine, Qt::FlatCap));
                    painter.drawLine(s.line);
                } else {
                    painter.setPen(QColor(s.color));
                    painter.setFont(s.font);
                    // A box twice the canvas's size: the text is centred, never wrapped.
                    painter.drawText(
                        rect_centred_on(s.centre, QSizeF(2.0 * width(), 2.0 * height())),
                        Qt::AlignCenter, s.text);
                }
            },
            shape);
    }
}

void MeterCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

void MeterCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit shown();
}

void MeterCanvas::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Without a background colour of its own the canvas takes the palette's.
    if (event->type() == QEvent::PaletteChange) {
        // Only the mark is needed here: the repaint that a palette change brings then rebuilds the
        // pixmap.
        drawn_stale_ = true;
    }
}

}  // namespace quillmere
