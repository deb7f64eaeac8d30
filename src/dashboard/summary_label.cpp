/*
 * Lays out separator-joined parts over as many lines as the width needs and paints them itself.
 * Sizing and painting both go through lines_for and line_height, so the height reported for a
 * width is the height drawn at it; a change to the breaking or the line height belongs in those
 * two.
 */
#include "dashboard/summary_label.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillmere {
namespace {

// The height one line takes as drawn: glyphs from a fallback font, such as Chinese characters
// beside a Latin font, can need more than the font's own line spacing.
int line_height(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Rounding up keeps a line of 17.2 from losing its last row of pixels.
    return std::max(QFontMetrics(font).lineSpacing(), static_cast<int>(std::ceil(line.height())));
}

}  // namespace

SummaryLabel::SummaryLabel(QString separator, QWidget* parent)
    : QLabel(parent), separator_(std::move(separator)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Fills lines greedily. With parts 40 wide, a separator of 10 and a width of 100, two parts take
// 90 and share a line, while a third would make 140 and starts the next.
QStringList SummaryLabel::lines_for(int content_width) const {
    const QFontMetrics metrics(font());
    QStringList lines;
    for (const QString& part : text().split(separator_)) {
        const QString joined = lines.isEmpty() ? part : lines.back() + separator_ + part;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= content_width) {
            lines.back() = joined;
        } else {
            // The part is added without measuring it, so one wider than the label still gets a
            // line to itself.
            lines.append(part);
        }
    }
    return lines;
}

int SummaryLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int content_width = width - margins.left() - margins.right();
    const QStringList lines = lines_for(content_width);
    int height = lines.isEmpty() ? QFontMetrics(font()).lineSpacing() : 0;
    for (const QString& line : lines) {
        height += line_height(font(), line);
    }
    return margins.top() + margins.bottom() + height;
}

QSize SummaryLabel::minimumSizeHint() const {
    // As narrow as the widest part; the rest of the line moves down.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& part : text().split(separator_)) {
        widest = std::max(widest, metrics.horizontalAdvance(part));
    }
    const QMargins margins = contentsMargins();
    // The height is that of one line; heightForWidth gives the larger height once the parts wrap.
    return {widest + margins.left() + margins.right(),
            margins.top() + margins.bottom() + line_height(font(), text())};
}

void SummaryLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QRect area = contentsRect();
    int top = area.top();
    for (const QString& line : lines_for(area.width())) {
        // Lines can differ in height, so each one moves the next down by its own.
        const int height = line_height(font(), line);
        painter.drawText(QRect(area.left(), top, area.width(), height),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        top += height;
    }
}

}  // namespace quillmere
