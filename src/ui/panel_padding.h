#pragma once

#include <QMargins>
#include <Qt>

class QBoxLayout;
class QWidget;

namespace quillmere {

// Paddings are measured from a panel's outer edge, but Qt lays the children out inside the
// panel's 1 px border.
constexpr int from_panel_edge(int padding) {
    return padding - 1;
}

// Padding around one widget, as a grid cell's padding would keep it. Without an alignment the
// widget stretches across the cell. A layout, so that it nests without a holder widget.
QBoxLayout* padded_layout(QWidget* content, const QMargins& padding, Qt::Alignment alignment = {});

// The same padding kept by a transparent holder widget, which can be shown and hidden as one.
QWidget* padded_widget(QWidget* content, const QMargins& padding, QWidget* parent);

}  // namespace quillmere
