#include "app/painted_opacity.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QWidget>

namespace quillmere {

PaintedOpacity::PaintedOpacity(QWidget& window) {
    // A translucent surface is chosen when the window's surface is made, at its first show.
    window.setAttribute(Qt::WA_TranslucentBackground);
    // The window's own background would show through its faded parts.
    window.setAutoFillBackground(false);
    QLayout* layout = window.layout();
    for (int index = 0; layout != nullptr && index < layout->count(); ++index) {
        QWidget* part = layout->itemAt(index)->widget();
        if (part == nullptr) {
            continue;
        }
        // In the window's own colour, which a style sheet does not hand down to its children.
        QPalette background = part->palette();
        background.setColor(QPalette::Window, window.palette().color(QPalette::Window));
        part->setPalette(background);
        part->setAutoFillBackground(true);
        auto* effect = new QGraphicsOpacityEffect(part);
        // Fully opaque, the parts are drawn straight, without the effect's offscreen pass.
        effect->setEnabled(false);
        part->setGraphicsEffect(effect);
        effects_.append(effect);
    }
}

void PaintedOpacity::set(double alpha) {
    for (const QPointer<QGraphicsOpacityEffect>& effect : effects_) {
        if (effect) {
            effect->setOpacity(alpha);
            effect->setEnabled(alpha < 1.0);
        }
    }
}

}  // namespace quillmere
