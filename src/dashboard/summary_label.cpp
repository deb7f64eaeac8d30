#include "dashboard/summary_label.h"

#include <QPainter>

#include <algorithm>

namespace quillmere {

SummaryLabel::SummaryLabel(QString separator, QWidget* parent)
    : QLabel(parent), separator_(std::move(separator)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList SummaryLabel::lines_for(int content_width) const {
    const QFontMetrics metrics(font());
    QStringList lines;
    for (const QString& part : text().split(separator_)) {
        const QString joined = lines.isEmpty() ? part : lines.back() + separator_ + part;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= content_width) {
            lines.back() = joined;
        } else {
            lines.append(part);
        }
    }
    return lines;
}

int SummaryLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int content_width = width - margins.left() - margins.right();
    const auto count = std::max<qsizetype>(1, lines_for(content_width).size());
    return margins.top() + margins.bottom() +
           static_cast<int>(count) * QFontMetrics(font()).lineSpacing();
}

QSize SummaryLabel::minimumSizeHint() const {
    // As narrow as the widest part; the rest of the line moves down.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& part : text().split(separator_)) {
        widest = std::max(widest, metrics.horizontalAdvance(part));
    }
    const QMargins margins = contentsMargins();
    return {widest + margins.left() + margins.right(),
            margins.top() + margins.bottom() + metrics.lineSpacing()};
}

void SummaryLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QRect area = contentsRect();
    const int line_height = QFontMetrics(font()).lineSpacing();
    int top = area.top();
    for (const QString& line : lines_for(area.width())) {
        painter.drawText(QRect(area.left(), top, area.width(), line_height),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        top += line_height;
    }
}

}  // namespace quillmere
