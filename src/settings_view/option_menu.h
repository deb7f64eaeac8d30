#pragma once

#include <QComboBox>
#include <QStringList>

namespace quillmere {

// A drop-down choice among fixed texts that can also show a value that is not one of them,
// such as a stored setting, until the user chooses another. The mouse wheel is left to the
// scrolling form instead of changing the choice. A value too long for the menu is drawn cut
// short with "…" and shown whole in its tooltip.
class OptionMenu : public QComboBox {
    Q_OBJECT
  public:
    OptionMenu(const QStringList& choices, QWidget* parent = nullptr);

    void set_value(const QString& value);
    // The text shown: the chosen item, or the value given that is not a choice.
    QString value() const;
    // The value as drawn at the menu's current width, and where it is drawn.
    QString drawn_text() const;
    QRect text_field() const;

  protected:
    void wheelEvent(QWheelEvent* event) override;
    // Draws the value, which Qt leaves out for one that is no choice, and the arrow of the
    // drop-down button, which a styled combo box leaves out.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The tooltip holds the whole value wherever the drawing cuts it short.
    void follow_value();
};

}  // namespace quillmere
