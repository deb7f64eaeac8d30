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

  signals:
    void back_clicked();

  private:
    HeaderStatus status_ = HeaderStatus::none;
    QWidget* back_slot_ = nullptr;  // holds back_btn and the gap behind it
    QPushButton* back_btn_ = nullptr;
    EmojiLabel* alert_dot_ = nullptr;
    QLabel* status_text_ = nullptr;
    EmojiLabel* verified_label_ = nullptr;
    QWidget* status_group_ = nullptr;
    // The room the status group keeps: the dot's place, the widest status, and the verified
    // label's room while the account is verified.
    int status_room_ = 0;
    int verified_room_ = 0;
    int status_height_ = 0;
};

}  // namespace quillmere
