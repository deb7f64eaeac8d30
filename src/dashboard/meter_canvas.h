#pragma once

#include "dashboard/canvas_shapes.h"

#include <QWidget>

#include <vector>

namespace quillmere {

// A drawing surface that keeps its shapes instead of painting them once: each paint draws the
// list again, and tests read the list. A highlight border can be laid over the outer edge.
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

  private:
    QString background_;
    std::vector<CanvasShape> shapes_;
    int highlight_thickness_ = 0;
    QString highlight_color_;
};

}  // namespace quillmere
