#pragma once

#include "dashboard/canvas_shapes.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

namespace quillmere {

// A drawing surface that keeps its shapes instead of painting them once; tests read the list.
// The shapes are drawn into a pixmap when they change, and a paint copies it: the highlight
// border laid over the outer edge changes every 700 ms while the meter pulses, and repaints only
// its own ring of pixels.
class MeterCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit MeterCanvas(QWidget* parent = nullptr);

    void set_background(const QString& color);

    void add_ellipse(const QRectF& box, const QString& fill, const QString& outline = {});
    void add_rectangle(const QRectF& box, const QString& fill, const QString& outline = {});
    void add_line(const QLineF& line, const QString& color, double width = 1.0);
    void add_text(const QPointF& centre, const QString& text, const QString& color,
                  const QFont& font);
    void clear();
    const std::vector<CanvasShape>& shapes() const { return shapes_; }

    // A thickness of 0 hides the border.
    void set_highlight(int thickness, const QString& color);
    int highlight_thickness() const { return highlight_thickness_; }
    const QString& highlight_color() const { return highlight_color_; }

    // The percent the meter reads, for assistive technology; a change is announced.
    void set_reading(double percent);
    double reading() const { return reading_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void resized();
    // The canvas has come on screen; its size is now the one its layout gave it.
    void shown();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The shapes changed: the pixmap is drawn again at the next paint, which covers everything.
    void shapes_changed();
    void draw_shapes(QPainter& painter) const;
    // The pixels a highlight border of this thickness covers.
    QRegion highlight_ring(int thickness) const;

    QString background_;
    QPixmap drawn_;
    bool drawn_stale_ = true;
    std::vector<CanvasShape> shapes_;
    int highlight_thickness_ = 0;
    double reading_ = 0.0;
    QString highlight_color_;
};

}  // namespace quillmere
