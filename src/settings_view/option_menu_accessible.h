#pragma once

#include <QAccessibleWidget>

namespace quillmere {

class OptionMenu;

// What assistive technology reads of an option menu: a combo box whose value is the text it
// shows, also a stored value that is none of its choices, which Qt's own reading leaves empty.
class OptionMenuAccessible : public QAccessibleWidget {
  public:
    explicit OptionMenuAccessible(OptionMenu* menu);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action_name) override;

  private:
    OptionMenu* menu() const;
};

}  // namespace quillmere
