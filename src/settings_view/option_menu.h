#pragma once

#include <QComboBox>
#include <QStringList>

namespace quillmere {

// A drop-down choice among fixed texts that can also show a value that is not one of them,
// such as a stored setting, until the user chooses another. The mouse wheel is left to the
// scrolling form instead of changing the choice.
class OptionMenu : public QComboBox {
    Q_OBJECT
  public:
    OptionMenu(const QStringList& choices, QWidget* parent = nullptr);

    void set_value(const QString& value);
    // The text shown: the chosen item, or the value given that is not a choice.
    QString value() const;

  protected:
    void wheelEvent(QWheelEvent* event) override;
    // Draws the arrow of the drop-down button, which a styled combo box leaves out.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillmere
