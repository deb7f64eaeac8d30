/*
 * Answers accessibility queries about a MeterCanvas from the canvas's reading at that moment, as
 * text with one decimal or as a number within fixed bounds. Other kinds of text go to the base
 * class.
 */
#include "dashboard/meter_accessible.h"

#include "dashboard/meter_canvas.h"

#include <QString>

namespace quillmere {

MeterAccessible::MeterAccessible(MeterCanvas* canvas)
    : QAccessibleWidget(canvas, QAccessible::ProgressBar) {}

const MeterCanvas& MeterAccessible::canvas() const {
    // The cast holds because the constructor accepts nothing but a MeterCanvas.
    return *static_cast<const MeterCanvas*>(widget());
}

void* MeterAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        // The cast moves the pointer to the second base; a plain this, turned into void*, would
        // point at the wrong part of the object.
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString MeterAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) {
        return QString::asprintf("%.1f%%", canvas().reading());
    }
    return QAccessibleWidget::text(kind);
}

QVariant MeterAccessible::currentValue() const {
    return canvas().reading();
}

void MeterAccessible::setCurrentValue(const QVariant& /*value*/) {}

QVariant MeterAccessible::maximumValue() const {
    return 100.0;
}

QVariant MeterAccessible::minimumValue() const {
    return 0.0;
}

QVariant MeterAccessible::minimumStepSize() const {
    return 0.1;
}

}  // namespace quillmere
