#pragma once

#include <QLayout>
#include <QList>

namespace quillmere {

// The header's two groups: the first item (Back button and logo) at the left edge and the second
// (alert dot, status, verified label) at the right edge of one line. Where the line is too short
// for both at their full width, the second group moves to a line of its own under the first,
// still at the right edge, so that no text of the header is ever cut. Spacing is the gap between
// the two lines.
class HeaderLayout : public QLayout {
  public:
    explicit HeaderLayout(QWidget* parent = nullptr);
    ~HeaderLayout() override;

    // The least width counted for the first item when deciding the lines, also while part of it
    // is hidden: a button that comes and goes with the view then never changes the lines.
    void set_leading_room(int width);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

  private:
    // Whether both groups fit side by side in a line of this inner width.
    bool fits_one_line(int inner_width) const;
    QSize hint_of(int index) const;
    int lines_height(bool one_line) const;

    QList<QLayoutItem*> items_;
    int leading_room_ = 0;
};

}  // namespace quillmere
