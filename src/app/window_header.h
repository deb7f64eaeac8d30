#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quillmere {

class EmojiLabel;

// What the header's status says; its text and colour follow from it.
enum class HeaderStatus { none, active, inactive, offline, warning };

// The header line: the Back button and the logo at the left, the alert dot, the status and the
// verified label at the right.
class WindowHeader : public QWidget {
    Q_OBJECT
  public:
    explicit WindowHeader(QWidget* parent = nullptr);

    void show_back(bool shown);
    void set_status(HeaderStatus status);
    HeaderStatus status() const { return status_; }
    void show_verified(bool verified);
    void show_alert_dot(bool shown);
    // While the budget alert is on, the dot's place takes room beside the status, also in the
    // dot's blank steps and while the banner is dismissed.
    void keep_alert_dot_place(bool kept);

  signals:
    void back_clicked();

  private:
    // The Back button with the gap behind it, hidden until a view asks for it.
    QWidget* make_back_slot(QWidget* leading);
    // The alert dot's place, the status and the verified label, at the right.
    QWidget* make_status_group();
    // The least room of the status group: what it can show in its present state.
    void keep_room();

    HeaderStatus status_ = HeaderStatus::none;
    QWidget* back_slot_ = nullptr;  // holds back_btn and the gap behind it
    QPushButton* back_btn_ = nullptr;
    QWidget* dot_slot_ = nullptr;  // holds alert_dot_ and the gap behind it
    EmojiLabel* alert_dot_ = nullptr;
    QLabel* status_text_ = nullptr;
    EmojiLabel* verified_label_ = nullptr;
    QWidget* status_group_ = nullptr;
    // The room the status group keeps: the widest status, the dot's place while the alert is
    // on, and the verified label's room while the account is verified.
    int status_room_ = 0;
    int dot_room_ = 0;
    bool verified_ = false;
    int verified_room_ = 0;
    int status_height_ = 0;
};

}  // namespace quillmere
