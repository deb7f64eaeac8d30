#pragma once

#include <QLayout>
#include <QList>

#include <optional>

class QLabel;

namespace quillmere {

// Pairs of a caption and an entry of a fixed width in one row: each caption, then 8 px, the
// entry, and 14 px, with the spare width left empty to the right of each entry. A caption wraps
// into two lines at most; where even that leaves the entries too little room, each pair takes a
// line of its own, the entries lined up under one another. An entry never gives up width, so
// the figure in it shows whole.
class CaptionedEntriesLayout : public QLayout {
  public:
    CaptionedEntriesLayout() = default;
    ~CaptionedEntriesLayout() override;

    // The caption and the entry must belong to the widget the layout is set on.
    void add_pair(QLabel* caption, QWidget* entry, int entry_width);
    // Whether the pairs share one line at this width of the layout.
    bool side_by_side(int width) const;

    // Refuses the item with a warning: use add_pair().
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

  private:
    struct Pair {
        QLayoutItem* caption;
        QLayoutItem* entry;
        int entry_width;
        // Laying a caption out is dear and it is asked for many times per pass; a change of its
        // text or font invalidates the layout, which forgets this.
        mutable std::optional<int> two_lines_width;
    };
    struct Line {
        int top;
        int height;
    };
    // Caption widths, entry positions and lines for an inner width, placed when `place` is set;
    // returns the height they take.
    int arrange(const QRect& inner, bool place) const;
    int arrange_in_one_line(const QRect& inner, bool place) const;
    int arrange_in_lines(const QRect& inner, bool place) const;
    QList<int> caption_widths_in_one_line(int width) const;
    int caption_one_line(const Pair& pair) const;
    int caption_two_lines(const Pair& pair) const;
    int caption_height(const Pair& pair, int width) const;
    int entry_height(const Pair& pair) const;
    int inner_width(int width) const;

    QList<Pair> pairs_;
};

}  // namespace quillmere
