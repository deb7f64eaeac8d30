#pragma once

#include "settings_view/form_entry.h"

#include <QChar>

namespace quillmere {

// An entry that shows every character as the mask character. Cut and copy, from its menu or
// from the keyboard, put one mask character per selected character on the clipboard, and
// assistive technology reads and hears of the mask alone, so the text itself never leaves the
// entry.
class MaskedEntry : public FormEntry {
    Q_OBJECT
  public:
    MaskedEntry(QChar mask, QWidget* parent = nullptr);

    QChar mask() const { return mask_; }
    void cut_selection() override;
    void copy_selection() override;
    QString readable_text() const override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QChar mask_;
};

}  // namespace quillmere
