#pragma once

#include <QLineEdit>

namespace quillmere {

// A text entry of the settings form. It reports every key release, which the rate preview
// follows, and offers the cut and copy that its pop-up menu runs.
class FormEntry : public QLineEdit {
    Q_OBJECT
  public:
    explicit FormEntry(QWidget* parent = nullptr);

    virtual void cut_selection();
    virtual void copy_selection();

    // The text as assistive technology reads it, one UTF-16 unit for each of the text's.
    virtual QString readable_text() const;
    // Where the character at `offset` of that text is drawn, in the entry's coordinates.
    QRect character_rect(int offset) const;

  signals:
    void key_released();

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace quillmere
