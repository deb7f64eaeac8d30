/*
 * Filters the button's own events and turns a Return or Enter press into click().
 */
#include "ui/return_key_clicks.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace quillmere {

ReturnKeyClicks::ReturnKeyClicks(QAbstractButton* button) : QObject(button), button_(button) {
    button->installEventFilter(this);
}

bool ReturnKeyClicks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_ || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        return false;
    }
    // A held key clicks once, not once per repeat.
    if (!key->isAutoRepeat() && button_->isEnabled()) {
        button_->click();
    }
    // Swallowed for a repeat or a disabled button too, so that the press does not travel on to a
    // parent widget.
    return true;
}

}  // namespace quillmere
