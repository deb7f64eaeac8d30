#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>

class QTextDocument;

namespace quillmere {

// Qt 6.4 picks a monochrome fallback glyph for emoji such as U+2699 unless the colour emoji font
// is asked for first; these widgets render emoji runs in it and keep the plain text readable.

// Rich text of a plain text with every emoji run set in the colour emoji font.
QString emoji_html(const QString& plain);

// A label whose text may hold emoji. Use set_text/plain_text instead of setText/text.
// A text with emoji, once painted, is drawn into a pixmap and copied from it at every paint
// after, also when the label goes blank and comes back with the same text (the flashing alert
// dot): drawing a colour emoji decodes its bitmap.
// Laying such a text out decodes its bitmaps too, and QLabel lays its text out six times for one
// size hint and twice for each height it is asked for. The label measures a text with emoji
// itself instead, as QLabel would, in one layout a size, kept until the text, font, alignment or
// wrapping changes.
class EmojiLabel : public QLabel {
    Q_OBJECT
  public:
    explicit EmojiLabel(const QString& plain = {}, QWidget* parent = nullptr);
    void set_text(const QString& plain);
    const QString& plain_text() const { return plain_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Draws a text with emoji afresh rather than copying it; tests count the calls.
    virtual void draw_afresh(QPaintEvent* event);

  private:
    // Forgets the measured sizes and the drawn copy when the text, font or alignment they were
    // made for has changed, or a change event said the look did.
    void forget_if_changed() const;
    bool copy_is_current() const;
    void make_copy();
    // Whether the label measures its text itself: a text with emoji and none of the margins,
    // indent or frame that QLabel adds in ways of its own.
    bool measures_itself() const;
    // The text laid out at this width of its document (-1: unbounded, as unwrapped text always
    // is), as QLabel's would be.
    QSize laid_out_size(int text_width) const;
    // What QLabel would ask for at this width of the label (-1: none given).
    QSize size_for_width(int width) const;

    QString plain_;
    bool has_emoji_ = false;
    // What the measures and the copy were made for. setAlignment() sends no event, hence a
    // record to compare with rather than events alone.
    struct Look {
        QFont font;
        QString html;
        Qt::Alignment alignment;
    };
    mutable Look look_;
    mutable bool look_known_ = false;
    // The sizes measured for the look, by width of the text. Unwrapped text is measured at -1
    // alone and wrapped text never is, so the wrapping needs no record of its own.
    mutable QHash<int, QSize> measured_sizes_;
    mutable QPixmap drawn_;
    bool drawing_ = false;
    bool copy_requested_ = false;
};

// A push button that paints emoji of its text in the colour emoji font; text() stays plain.
class EmojiButton : public QPushButton {
    Q_OBJECT
  public:
    explicit EmojiButton(const QString& text, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The label laid out for `text` in `font`, kept between paints: laying out a colour emoji
    // decodes its bitmap, which cost every repaint of the button far more than the drawing.
    QTextDocument& laid_out(const QString& text, const QFont& font);

    QTextDocument* document_ = nullptr;
    QString laid_out_text_;
    QFont laid_out_font_;
};

}  // namespace quillmere
