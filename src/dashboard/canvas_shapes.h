#pragma once

#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <variant>

namespace quillmere {

// What a MeterCanvas was asked to draw, kept as asked so that the drawing can be checked.
// Colours are "#rrggbb" or a colour name; an empty outline means none.

struct CanvasEllipse {
    QRectF box;
    QString fill;
    QString outline;
};

struct CanvasRectangle {
    QRectF box;
    QString fill;
    QString outline;
};

struct CanvasLine {
    QLineF line;
    QString color;
    double width = 1.0;
};

// Text centred on a point.
struct CanvasText {
    QPointF centre;
    QString text;
    QString color;
    QFont font;
};

using CanvasShape = std::variant<CanvasEllipse, CanvasRectangle, CanvasLine, CanvasText>;

}  // namespace quillmere
