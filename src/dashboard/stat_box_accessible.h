#pragma once

#include <QAccessibleWidget>

namespace quillmere {

class StatBox;

// A stat box as one text, "Live Balance, $3.00", with no children of its own: the title and the
// figure inside it would otherwise each be read, and the title twice.
class StatBoxAccessible : public QAccessibleWidget {
  public:
    explicit StatBoxAccessible(StatBox* box);

    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
};

}  // namespace quillmere
