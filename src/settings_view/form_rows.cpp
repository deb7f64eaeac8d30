/*
 * Fills the first column of the body's grid row by row; the body must have its QGridLayout before
 * the first call.
 */
#include "settings_view/form_rows.h"

#include <QGridLayout>
#include <QWidget>

namespace quillmere {
namespace {

QGridLayout* grid_of(QWidget* body) {
    return static_cast<QGridLayout*>(body->layout());
}

}  // namespace

void FormRows::add(QLayout* row) {
    grid_of(body_)->addLayout(row, next_row_++, 0);
}

void FormRows::end() {
    // next_row_ is already one past the last row, so the stretch falls on an empty one.
    grid_of(body_)->setRowStretch(next_row_, 1);
}

}  // namespace quillmere
