#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace quillmere {

// A stat box's figure on one line. A figure wider than the label is drawn in a smaller size,
// down to a readable floor, rather than cut; the label keeps the height of its full size, so that
// a shrunken figure moves nothing around it. Only a figure too wide even at the floor is elided.
class FittingFigure : public QLabel {
    Q_OBJECT
  public:
    FittingFigure(const QString& text, const QFont& font, int floor_pixel_size,
                  QWidget* parent = nullptr);

    // The least room the figure needs: its width at the floor size, its height at full size.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The font and the text as drawn at the label's current width.
    QFont drawn_font() const;
    QString drawn_text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont font_at(int pixel_size) const;

    int floor_pixel_size_;
};

}  // namespace quillmere
