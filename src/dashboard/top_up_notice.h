#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

namespace quillmere {

class EmojiLabel;

// The row under the dashboard's buttons that offers to add a rise of the balance to the amount
// bought, so that a top-up does not read as usage gone back to nothing. Hidden until a rise is
// shown; the window decides what either button does.
class TopUpNotice : public QWidget {
    Q_OBJECT
  public:
    explicit TopUpNotice(QWidget* parent = nullptr);

    // Asks about a rise of `amount`, already formatted ("$20.00").
    void ask(const QString& amount);
    QString question() const;

  signals:
    void add_clicked();
    void not_now_clicked();

  private:
    EmojiLabel* text_ = nullptr;
};

}  // namespace quillmere
