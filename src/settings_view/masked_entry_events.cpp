/*
 * Sits in front of Qt's accessibility update handler and swaps the characters in a masked entry's
 * text events for mask characters. An event is examined once, rebuilt if it carries text, and sent
 * on through pass_on() to the handler that was installed before, or to Qt's own delivery if there
 * was none.
 */
#include "settings_view/masked_entry_events.h"

#include "settings_view/masked_entry.h"

#include <QAccessible>

namespace quillmere {
namespace {

QAccessible::UpdateHandler earlier_handler = nullptr;
void mask_text_events(QAccessibleEvent* event);

// On to where the event would have gone without this filter.
void pass_on(QAccessibleEvent* event) {
    if (earlier_handler != nullptr) {
        earlier_handler(event);
        return;
    }
    // Without a handler Qt hands the event to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    // With the filter still installed, this call would come straight back to mask_text_events()
    // and recurse without end, so the handler is out for just this one delivery.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(mask_text_events);
}

// Keeps the length in UTF-16 units, so the positions in an event still fit readable_text().
QString masked(const MaskedEntry& entry, const QString& text) {
    return QString(text.size(), entry.mask());
}

void mask_text_events(QAccessibleEvent* event) {
    const auto* entry = qobject_cast<const MaskedEntry*>(event->object());
    if (entry == nullptr) {
        pass_on(event);
        return;
    }
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto* change = static_cast<const QAccessibleTextInsertEvent*>(event);
            QAccessibleTextInsertEvent copy(event->object(), change->changePosition(),
                                            masked(*entry, change->textInserted()));
            // The event's constructor sets a caret position of its own, so the original one is
            // copied over it.
            copy.setCursorPosition(change->cursorPosition());
            pass_on(&copy);
            return;
        }
        case QAccessible::TextRemoved: {
            const auto* change = static_cast<const QAccessibleTextRemoveEvent*>(event);
            QAccessibleTextRemoveEvent copy(event->object(), change->changePosition(),
                                            masked(*entry, change->textRemoved()));
            copy.setCursorPosition(change->cursorPosition());
            pass_on(&copy);
            return;
        }
        case QAccessible::TextUpdated: {
            const auto* change = static_cast<const QAccessibleTextUpdateEvent*>(event);
            QAccessibleTextUpdateEvent copy(event->object(), change->changePosition(),
                                            masked(*entry, change->textRemoved()),
                                            masked(*entry, change->textInserted()));
            copy.setCursorPosition(change->cursorPosition());
            pass_on(&copy);
            return;
        }
        case QAccessible::ValueChanged: {
            // The new value is taken from the entry, not from the event, so it agrees with what a
            // reader gets on asking.
            QAccessibleValueChangeEvent copy(event->object(), entry->readable_text());
            pass_on(&copy);
            return;
        }
        default:
            pass_on(event);
            return;
    }
}

}  // namespace

void mask_entry_text_events() {
    static const bool installed = [] {
        // Must run only once: a second installation would return this same filter as the earlier
        // handler, and pass_on() would then call it forever.
        earlier_handler = QAccessible::installUpdateHandler(mask_text_events);
        return true;
    }();
    (void)installed;
}

}  // namespace quillmere
