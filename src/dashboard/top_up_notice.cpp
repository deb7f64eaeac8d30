/*
 * Builds a panel of one wrapped question over two centred buttons and passes the buttons' clicks
 * on as signals, so that its owner decides what they do. The question starts empty; ask() fills it
 * from an amount already formatted and may be called again, each time replacing what is shown and
 * what is spoken. Nothing here shows or hides the panel.
 */
#include "dashboard/top_up_notice.h"

#include "model/top_up_question.h"
#include "ui/emoji_text.h"
#include "ui/fonts.h"
#include "ui/ocean.h"
#include "ui/return_key_clicks.h"
#include "ui/widget_style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere {
namespace {

constexpr int BUTTON_FONT_PIXELS = 12;

QPushButton* notice_button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    button->setFont(ui_font(BUTTON_FONT_PIXELS));
    button->setCursor(Qt::PointingHandCursor);
    new ReturnKeyClicks(button);
    return button;
}

// The question without its emoji, which a screen reader would spell out.
QString spoken(const QString& question) {
    // What stands before the first blank is taken for the emoji, so the question must begin with
    // it: "X Add it?" gives "Add it?". Text without a blank, or starting with one, comes back
    // whole.
    const qsizetype blank = question.indexOf(QLatin1Char(' '));
    return blank > 0 ? question.mid(blank + 1) : question;
}

}  // namespace

TopUpNotice::TopUpNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("top_up_notice"));
    // A plain widget: a group of controls inside the window, as the rest of the dashboard.
    setAccessibleName(QCoreApplication::translate("Dashboard", "Top-up"));
    // Drawn from the style sheet, as a frame of the window is.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    text_ = new EmojiLabel(QString(), this);
    text_->setObjectName(QStringLiteral("top_up_text"));
    text_->setFont(ui_font(13, true));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignHCenter);
    set_text_color(text_, ocean::text_main);
    column->addWidget(text_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    // This stretch and the equal one after the buttons keep the pair centred as the panel widens.
    buttons->addStretch(1);
    QPushButton* add = notice_button(
        QCoreApplication::translate("Dashboard", "Add to Amount Bought"), "top_up_add_btn", this);
    connect(add, &QPushButton::clicked, this, &TopUpNotice::add_clicked);
    buttons->addWidget(add);
    QPushButton* later = notice_button(QCoreApplication::translate("Dashboard", "Not now"),
                                       "top_up_not_now_btn", this);
    connect(later, &QPushButton::clicked, this, &TopUpNotice::not_now_clicked);
    buttons->addWidget(later);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void TopUpNotice::ask(const QString& amount) {
    const QString asked = QString::fromStdString(top_up_question(amount.toStdString()));
    text_->set_text(asked);
    // Renewed with the text, on the label and on the panel, or a screen reader would go on reading
    // the earlier amount.
    text_->setAccessibleName(spoken(asked));
    setAccessibleDescription(spoken(asked));
}

QString TopUpNotice::question() const {
    return text_->plain_text();
}

}  // namespace quillmere
