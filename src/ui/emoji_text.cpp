/*
 * Splits text into emoji and other runs, sets the emoji runs in the colour emoji font, and shows
 * the result in a label or a button. The label measures such text with a document of its own and
 * paints it from a pixmap, which a queued call renders after a paint that found none current.
 * Sizes and pixmap share one record of font, HTML and alignment, and both are dropped once it no
 * longer matches. The button keeps one laid-out document and draws it over a push button that the
 * style drew without text.
 */
#include "ui/emoji_text.h"

#include "ui/fonts.h"
#include "ui/return_key_clicks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

// The ranges are inclusive: U+2699 falls in the first, U+1F600 in the last. U+FE0F is in none of
// them, hence joins_emoji().
bool is_emoji(char32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           (c >= 0x1F000 && c <= 0x1FAFF);
}

// Selectors and joiners stay with the emoji they modify.
bool joins_emoji(char32_t c) {
    return c == 0xFE0F || c == 0x200D;
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

}  // namespace

QString emoji_html(const QString& plain) {
    QString html;
    QString run;
    bool run_is_emoji = false;
    // Has to run before run_is_emoji changes, since that flag decides whether the gathered run
    // gets a span.
    const auto flush = [&] {
        if (run.isEmpty()) {
            return;
        }
        if (run_is_emoji) {
            html += QStringLiteral("<span style=\"font-family:'%1'\">%2</span>")
                        .arg(emoji_font_family(), escaped(run));
        } else {
            html += escaped(run);
        }
        run.clear();
    };
    // Going by code point keeps the surrogate pair of an emoji above U+FFFF in one piece.
    for (const char32_t c : plain.toUcs4()) {
        // A joiner counts as emoji only inside an emoji run. For A, U+2699, U+FE0F, B the flag
        // goes false, true, true, false, so the middle two share one span.
        const bool emoji = is_emoji(c) || (run_is_emoji && joins_emoji(c));
        if (emoji != run_is_emoji) {
            flush();
            run_is_emoji = emoji;
        }
        run += QString::fromUcs4(&c, 1);
    }
    flush();
    return html;
}

// A selector or joiner alone does not count, so such a text stays plain.
static bool has_emoji(const QString& plain) {
    for (const char32_t c : plain.toUcs4()) {
        if (is_emoji(c)) {
            return true;
        }
    }
    return false;
}

EmojiLabel::EmojiLabel(const QString& plain, QWidget* parent) : QLabel(parent) {
    set_text(plain);
}

void EmojiLabel::set_text(const QString& plain) {
    plain_ = plain;
    // text() may hold markup, so the accessible name is given the plain text.
    setAccessibleName(plain);
    has_emoji_ = has_emoji(plain);
    if (has_emoji_) {
        setTextFormat(Qt::RichText);
        setText(emoji_html(plain));
    } else if (plain.isEmpty()) {
        // Nothing reads the same in either format; keeping the format spares a flashing dot
        // building its rich-text document anew at every step.
        setText(QString());
    } else {
        // Set explicitly, so that a text such as <b> shows as typed and is not detected as rich
        // text.
        setTextFormat(Qt::PlainText);
        setText(plain);
    }
}

namespace {

// A width for the measured document that stands for QTextDocument::adjustSize(): wrapped text
// set to a pleasing width of its own, as QLabel sizes it without a width to fit.
constexpr int ADJUSTED = -2;
// Sizes kept for one text: a window dragged wider and narrower asks for a new width at each step.
constexpr qsizetype MEASURES_KEPT = 64;

}  // namespace

bool EmojiLabel::measures_itself() const {
    return has_emoji_ && margin() == 0 && indent() < 0 && frameWidth() == 0;
}

void EmojiLabel::forget_if_changed() const {
    if (look_known_ && look_.font == font() && look_.html == text() &&
        look_.alignment == alignment()) {
        return;
    }
    look_ = {font(), text(), alignment()};
    look_known_ = true;
    measured_sizes_.clear();
    drawn_ = QPixmap();
}

QSize EmojiLabel::laid_out_size(int text_width) const {
    forget_if_changed();
    // The whole cache goes at 64 sizes, so no order of use has to be tracked.
    if (measured_sizes_.size() >= MEASURES_KEPT) {
        measured_sizes_.clear();
    }
    const auto known = measured_sizes_.constFind(text_width);
    if (known != measured_sizes_.constEnd()) {
        return *known;
    }
    // Everything is set before the first layout, which size() below makes.
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(font());
    document.setHtml(text());
    QTextOption option = document.defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    // The root frame's default margin would otherwise be counted into the size.
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    document.rootFrame()->setFrameFormat(frame);
    if (text_width == ADJUSTED) {
        document.adjustSize();
    } else {
        document.setTextWidth(text_width);
    }
    const QSizeF size = document.size();
    // Rounded up so that the text fits: 40.2 pixels become 41.
    const QSize whole(int(std::ceil(size.width())), int(std::ceil(size.height())));
    measured_sizes_.insert(text_width, whole);
    return whole;
}

QSize EmojiLabel::size_for_width(int width) const {
    // This also catches the -1 of sizeHint(): with a minimum width of 120, wrapped text is laid
    // out to 120 less the margins, not to an adjusted width.
    if (minimumWidth() > 0) {
        width = std::max(width, minimumWidth());
    }
    const QMargins margins = contentsMargins();
    const QSize margin_room(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize text;
    if (!wordWrap()) {
        text = laid_out_size(-1);
    } else if (width >= 0) {
        // Clamped because negative widths have meanings of their own: a width of 8 with margins of
        // 10 would give -2, which is ADJUSTED.
        text = laid_out_size(std::max(width - margin_room.width(), 0));
    } else {
        text = laid_out_size(ADJUSTED);
    }
    return (text + margin_room).expandedTo(minimumSize());
}

QSize EmojiLabel::sizeHint() const {
    // The style sheet may set the font.
    ensurePolished();
    return measures_itself() ? size_for_width(-1) : QLabel::sizeHint();
}

QSize EmojiLabel::minimumSizeHint() const {
    ensurePolished();
    if (!measures_itself()) {
        return QLabel::minimumSizeHint();
    }
    // As narrow as its widest word, as low as one line, and never above its size hint.
    const QSize hint = size_for_width(-1);
    // Width 0 makes wrapped text break wherever it can. Unwrapped text ignores the width, so both
    // calls then give the hint's own measures.
    return {size_for_width(0).width(),
            std::min(size_for_width(QWIDGETSIZE_MAX).height(), hint.height())};
}

int EmojiLabel::heightForWidth(int width) const {
    ensurePolished();
    return measures_itself() ? size_for_width(width).height() : QLabel::heightForWidth(width);
}

void EmojiLabel::paintEvent(QPaintEvent* event) {
    if (!has_emoji_) {
        QLabel::paintEvent(event);
        return;
    }
    // drawing_ is set while make_copy() renders the label; that nested paint must draw the text
    // itself and request no further copy.
    if (drawing_ || !copy_is_current()) {
        draw_afresh(event);
        if (!drawing_ && !copy_requested_) {
            // A widget cannot draw itself into a pixmap from inside its own paint: the copy is
            // made once this paint is over.
            copy_requested_ = true;
            QMetaObject::invokeMethod(this, &EmojiLabel::make_copy, Qt::QueuedConnection);
        }
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, drawn_);
}

void EmojiLabel::draw_afresh(QPaintEvent* event) {
    QLabel::paintEvent(event);
}

// Compares in device pixels: a label of 100 by 20 at ratio 1.5 needs a pixmap of 150 by 30. A
// resize or a change of ratio therefore makes the copy stale.
bool EmojiLabel::copy_is_current() const {
    forget_if_changed();
    const qreal ratio = devicePixelRatioF();
    return !drawn_.isNull() && drawn_.size() == size() * ratio &&
           drawn_.devicePixelRatio() == ratio;
}

void EmojiLabel::make_copy() {
    // Cleared before the early return, so that a later paint can ask again.
    copy_requested_ = false;
    // has_emoji_ is tested first: for a label gone blank meanwhile, copy_is_current() would see a
    // changed look and drop the copy kept for the text's return.
    if (!has_emoji_ || copy_is_current() || !isVisible()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    drawn_ = QPixmap(size() * ratio);
    drawn_.setDevicePixelRatio(ratio);
    drawn_.fill(Qt::transparent);
    drawing_ = true;
    // Empty flags leave out the window background that render() draws by default, so the pixmap
    // keeps its transparency.
    render(&drawn_, QPoint(), QRegion(), QWidget::RenderFlags());
    drawing_ = false;
}

void EmojiLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A change of font is seen by comparing the look; these change only what is drawn.
    switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
        case QEvent::LayoutDirectionChange:
            // The next comparison of the look then fails and drops sizes and copy together.
            look_known_ = false;
            break;
        default:
            break;
    }
}

EmojiButton::EmojiButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    new ReturnKeyClicks(this);
}

// The document is the button's child and lives as long as it does. Text and font must both match
// for the layout to be reused.
QTextDocument& EmojiButton::laid_out(const QString& text, const QFont& font) {
    if (document_ == nullptr) {
        document_ = new QTextDocument(this);
        document_->setDocumentMargin(0);
    } else if (text == laid_out_text_ && font == laid_out_font_) {
        return *document_;
    }
    document_->setDefaultFont(font);
    document_->setHtml(emoji_html(text));
    laid_out_text_ = text;
    laid_out_font_ = font;
    return *document_;
}

void EmojiButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Taken out of the option so that the style draws no text under the document's.
    const QString label = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QTextDocument& document = laid_out(label, font());
    const QSizeF size = document.size();
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Centres the text: 60 wide in an area of 100 starts 20 in. A wider text overhangs both sides
    // equally.
    const QPointF origin(area.x() + (area.width() - size.width()) / 2.0,
                         area.y() + (area.height() - size.height()) / 2.0);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The group is chosen first, because color() below reads from the current one. The document
    // paints in the Text role, so it is given the button's text colour.
    context.palette.setCurrentColorGroup(isEnabled() ? QPalette::Active : QPalette::Disabled);
    context.palette.setColor(QPalette::Text, context.palette.color(QPalette::ButtonText));
    painter.translate(origin);
    document.documentLayout()->draw(&painter, context);
}

}  // namespace quillmere
