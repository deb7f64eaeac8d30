#include "app/window_header.h"

#include "app/header_layout.h"
#include "app/logo_badge.h"
#include "ui/emoji_text.h"
#include "ui/fonts.h"
#include "ui/make_label.h"
#include "ui/ocean.h"
#include "ui/return_key_clicks.h"
#include "ui/widget_style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace quillmere {
namespace {

// Between the logo line and the status line when the header needs two.
constexpr int HEADER_LINE_GAP = 4;
// Between the alert dot, the status and the verified label.
constexpr int STATUS_GAP = 6;
QString status_text(HeaderStatus status) {
    switch (status) {
        case HeaderStatus::active:
            return QCoreApplication::translate("Header", "Active");
        case HeaderStatus::inactive:
            return QCoreApplication::translate("Header", "Inactive");
        case HeaderStatus::offline:
            return QCoreApplication::translate("Header", "Offline");
        case HeaderStatus::warning:
            return QCoreApplication::translate("Header", "Warning");
        case HeaderStatus::none:
            break;
    }
    return {};
}

std::string_view status_color(HeaderStatus status) {
    switch (status) {
        case HeaderStatus::active:
            return ocean::success_green;
        case HeaderStatus::offline:
        case HeaderStatus::warning:
            return ocean::alert_red;
        case HeaderStatus::inactive:
        case HeaderStatus::none:
            break;
    }
    return ocean::text_dim;
}

// Every status the header shows, for the widest of them.
QStringList status_words() {
    return {status_text(HeaderStatus::active), status_text(HeaderStatus::inactive),
            status_text(HeaderStatus::offline), status_text(HeaderStatus::warning)};
}
const QString ALERT_DOT = QStringLiteral("🔴");
QString verified_text() {
    return QCoreApplication::translate("Header", "✅ Verified");
}

// The size a label asks for with the widest of these texts; the label is left empty.
QSize widest_hint(QLabel* label, const QStringList& texts) {
    QSize widest(0, 0);
    for (const QString& text : texts) {
        if (auto* emoji = qobject_cast<EmojiLabel*>(label)) {
            emoji->set_text(text);
        } else {
            label->setText(text);
        }
        widest = widest.expandedTo(label->sizeHint());
    }
    if (auto* emoji = qobject_cast<EmojiLabel*>(label)) {
        emoji->set_text(QString());
    } else {
        label->clear();
    }
    return widest;
}

// The logo badge, the program's name and its tag.
QWidget* make_logo(QWidget* parent) {
    auto* logo = new QWidget(parent);
    logo->setObjectName(QStringLiteral("logo"));
    auto* logo_row = new QHBoxLayout(logo);
    logo_row->setContentsMargins(0, 0, 0, 0);
    logo_row->setSpacing(0);
    logo_row->addWidget(new LogoBadge(logo));
    logo_row->addSpacing(8);
    auto* name = make_label(QStringLiteral("Quillmere"), 21, true, ocean::accent, logo);
    name->setObjectName(QStringLiteral("app_name"));
    logo_row->addWidget(name);
    logo_row->addSpacing(5);
    auto* tag =
        make_label(QCoreApplication::translate("Header", "USAGE"), 11, true, ocean::text_dim, logo);
    tag->setObjectName(QStringLiteral("app_tag"));
    tag->setContentsMargins(0, 7, 0, 0);
    logo_row->addWidget(tag);
    return logo;
}

}  // namespace

WindowHeader::WindowHeader(QWidget* parent) : QWidget(parent) {
    // The window's background shows through.
    setObjectName(QStringLiteral("header"));
    auto* header_lines = new HeaderLayout(this);
    header_lines->setContentsMargins(20, 20, 20, 12);
    header_lines->setSpacing(HEADER_LINE_GAP);

    auto* leading = new QWidget(this);
    leading->setObjectName(QStringLiteral("header_leading"));
    auto* leading_row = new QHBoxLayout(leading);
    leading_row->setContentsMargins(0, 0, 0, 0);
    leading_row->setSpacing(0);
    header_lines->addWidget(leading);
    leading_row->addWidget(make_back_slot(leading));
    QWidget* logo = make_logo(leading);
    leading_row->addWidget(logo);

    header_lines->addWidget(make_status_group());
    // The lines are decided as if the Back button showed, in both views, so that a view switch
    // moves nothing under the header.
    back_slot_->ensurePolished();
    header_lines->set_leading_room(back_slot_->sizeHint().width() + logo->sizeHint().width());
}

QWidget* WindowHeader::make_back_slot(QWidget* leading) {
    back_slot_ = new QWidget(leading);
    auto* back_row = new QHBoxLayout(back_slot_);
    back_row->setContentsMargins(0, 0, 8, 0);
    back_btn_ = new QPushButton(QCoreApplication::translate("Header", "← Back"), back_slot_);
    back_btn_->setObjectName(QStringLiteral("back_btn"));
    back_btn_->setAccessibleName(QCoreApplication::translate("Header", "Back"));
    back_btn_->setFixedSize(72, 28);
    back_btn_->setFont(ui_font(12));
    back_btn_->setCursor(Qt::PointingHandCursor);
    new ReturnKeyClicks(back_btn_);
    connect(back_btn_, &QPushButton::clicked, this, &WindowHeader::back_clicked);
    // Escape goes back wherever the button shows: a shortcut of a hidden widget is out of use.
    auto* back_key = new QShortcut(QKeySequence(Qt::Key_Escape), back_btn_);
    back_key->setContext(Qt::WindowShortcut);
    connect(back_key, &QShortcut::activated, this, &WindowHeader::back_clicked);
    back_row->addWidget(back_btn_);
    back_slot_->hide();
    return back_slot_;
}

QWidget* WindowHeader::make_status_group() {
    auto* status_group = new QWidget(this);
    status_group->setObjectName(QStringLiteral("status_group"));
    auto* status_row = new QHBoxLayout(status_group);
    status_row->setContentsMargins(0, 0, 0, 0);
    status_row->setSpacing(0);
    status_row->addStretch(1);
    // The dot's place, with the gap behind it, takes room only while the alert is on.
    dot_slot_ = new QWidget(status_group);
    auto* dot_row = new QHBoxLayout(dot_slot_);
    dot_row->setContentsMargins(0, 0, STATUS_GAP, 0);
    alert_dot_ = new EmojiLabel(QString(), dot_slot_);
    alert_dot_->setObjectName(QStringLiteral("alert_dot"));
    alert_dot_->setFont(ui_font(14));
    // The dot's place keeps its size while the dot flashes: nothing beside or below it moves,
    // and a flash step relays out nothing.
    const QSize dot = widest_hint(alert_dot_, {ALERT_DOT});
    alert_dot_->setFixedSize(dot);
    dot_row->addWidget(alert_dot_);
    dot_slot_->hide();
    status_row->addWidget(dot_slot_);
    status_text_ = make_label(QString(), 12, true, {}, status_group);
    status_text_->setObjectName(QStringLiteral("status_text"));
    const QSize status = widest_hint(status_text_, status_words());
    status_row->addWidget(status_text_);
    status_row->addSpacing(STATUS_GAP);
    verified_label_ = new EmojiLabel(QString(), status_group);
    verified_label_->setObjectName(QStringLiteral("verified_label"));
    verified_label_->setFont(ui_font(12));
    set_text_color(verified_label_, ocean::success_green);
    const QSize verified = widest_hint(verified_label_, {verified_text()});
    status_row->addWidget(verified_label_);
    // The header decides its lines from the widest status it can show, so that a change of
    // status or a flash of the dot never moves the panel below it. The verified label and the
    // dot's place count only while they can show: a first start then keeps one line, not a
    // blank one, and the usual "Active ✅ Verified" stays on the logo's line at the default
    // width.
    status_group_ = status_group;
    dot_room_ = dot.width() + STATUS_GAP;
    status_room_ = status.width() + STATUS_GAP;
    verified_room_ = verified.width();
    status_height_ = std::max({dot.height(), status.height(), verified.height()});
    keep_room();
    return status_group;
}

void WindowHeader::show_back(bool shown) {
    if (shown) {
        back_slot_->show();
        back_btn_->show();
    } else {
        back_btn_->hide();
        back_slot_->hide();
    }
}

void WindowHeader::set_status(HeaderStatus status) {
    status_ = status;
    const QString text = status_text(status);
    const std::string_view color = status_color(status);
    status_text_->setText(text);
    status_text_->setAccessibleName(text.isEmpty() ? QCoreApplication::translate("Header", "Status")
                                                   : text);
    set_text_color(status_text_, color);
}

void WindowHeader::show_verified(bool verified) {
    verified_ = verified;
    verified_label_->set_text(verified ? verified_text() : QString());
    keep_room();
}

void WindowHeader::keep_alert_dot_place(bool kept) {
    dot_slot_->setVisible(kept);
    keep_room();
}

void WindowHeader::keep_room() {
    status_group_->setMinimumSize(status_room_ + (dot_slot_->isVisibleTo(this) ? dot_room_ : 0) +
                                      (verified_ ? verified_room_ : 0),
                                  status_height_);
}

void WindowHeader::show_alert_dot(bool shown) {
    alert_dot_->set_text(shown ? ALERT_DOT : QString());
}

}  // namespace quillmere
