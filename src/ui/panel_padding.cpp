/*
 * Wraps one widget in margins, as a bare layout or as a holder widget built on that layout.
 */
#include "ui/panel_padding.h"

#include <QVBoxLayout>
#include <QWidget>

namespace quillmere {

QBoxLayout* padded_layout(QWidget* content, const QMargins& padding, Qt::Alignment alignment) {
    // Has no parent yet: the caller must nest it in another layout or set it on a widget.
    auto* box = new QVBoxLayout();
    box->setContentsMargins(padding);
    box->setSpacing(0);
    box->addWidget(content, 0, alignment);
    return box;
}

QWidget* padded_widget(QWidget* content, const QMargins& padding, QWidget* parent) {
    auto* holder = new QWidget(parent);
    content->setParent(holder);
    holder->setLayout(padded_layout(content, padding));
    return holder;
}

}  // namespace quillmere
