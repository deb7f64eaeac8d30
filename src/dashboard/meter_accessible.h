#pragma once

#include <QAccessibleWidget>

namespace quillmere {

class MeterCanvas;

// What assistive technology reads of the usage meter: a progress bar from 0 to 100 whose value
// is the percent drawn in its middle, read afresh each time.
class MeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit MeterAccessible(MeterCanvas* canvas);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    // The meter shows; it takes no value from outside.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    const MeterCanvas& canvas() const;
};

}  // namespace quillmere
