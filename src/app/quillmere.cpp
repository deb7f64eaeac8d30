#include "app/quillmere.h"

#include "app/header_layout.h"
#include "app/logo_badge.h"
#include "app/version.h"
#include "app/window_opacity.h"
#include "settings/settings_store.h"
#include "tray/desktop_companion.h"
#include "ui/app_style_sheet.h"
#include "ui/browser_opener.h"
#include "ui/emoji_text.h"
#include "ui/fonts.h"
#include "ui/make_label.h"
#include "ui/message_boxes.h"
#include "ui/ocean.h"
#include "ui/wall_clock.h"
#include "ui/widget_style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace quillmere {
namespace {

constexpr QSize DESIGN_SIZE(460, 560);
constexpr QSize MINIMUM_SIZE(430, 520);
constexpr int WELCOME_DELAY_MS = 600;
// Between the logo line and the status line when the header needs two.
constexpr int HEADER_LINE_GAP = 4;
// Between the alert dot, the status and the verified label.
constexpr int STATUS_GAP = 6;
// Every status the header shows, for the widest of them.
QStringList status_words() {
    return {QCoreApplication::translate("Header", "Active"),
            QCoreApplication::translate("Header", "Inactive"),
            QCoreApplication::translate("Header", "Offline"),
            QCoreApplication::translate("Header", "Warning")};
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

}  // namespace

Quillmere::Quillmere() : Quillmere(real_seams()) {}

Quillmere::Quillmere(WindowSeams seams) : seams_(std::move(seams)) {
    setObjectName(QStringLiteral("quillmere"));
    setWindowTitle(QStringLiteral("Quillmere"));
    resize(DESIGN_SIZE);
    setMinimumSize(MINIMUM_SIZE);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(qstr(ocean::bg)));
    setPalette(background);
    setAutoFillBackground(true);
    setStyleSheet(app_style_sheet());

    settings = seams_.store->load_settings();
    is_verified =
        !text_setting(settings, "username").empty() && !text_setting(settings, "token").empty();
    const auto started = settings.find("session_started");
    _needs_baseline = !(started != settings.end() && started->is_boolean() && started->get<bool>());

    build_ui();
    _start_companion();

    if (is_verified) {
        update_header_status();
        show_dashboard();
    } else {
        show_settings();
        QPointer<Quillmere> self(this);
        seams_.timers->schedule(WELCOME_DELAY_MS, [self] {
            if (self) {
                self->_welcome_popup();
            }
        });
    }

    _arm_drain();
    // Wheel events from anywhere over the window fade it; they are caught on their way in.
    qApp->installEventFilter(this);
}

Quillmere::~Quillmere() {
    cancel_all_timers();
}

std::string Quillmere::token() const {
    return text_setting(settings, "token");
}

void Quillmere::save_settings() {
    // Once closing has begun the file holds what closing saved; an operation that a box
    // interrupted must not overwrite it when the box returns.
    if (!_running) {
        return;
    }
    seams_.store->save_settings(settings);
    if (seams_.store->take_token_not_remembered_notice()) {
        seams_.boxes->warning(
            QCoreApplication::translate("Boxes", "Token not remembered"),
            QCoreApplication::translate("Boxes", TOKEN_NOT_REMEMBERED_TEXT.data()));
    }
}

void Quillmere::_welcome_popup() {
    // Once closing has begun the event loop is over; no box may open any more.
    if (is_verified || !_running) {
        return;
    }
    seams_.boxes->information(
        QCoreApplication::translate("Boxes", "Welcome to Quillmere"),
        QCoreApplication::translate(
            "Boxes",
            "Enter your DeepSeek username and API token, then set Amount Bought to your "
            "total spend in $ (USD) or your currency.\n\n"
            "Hit Save & Fetch Live Balance to begin tracking your usage."));
}

void Quillmere::_on_close() {
    if (!_running) {
        return;
    }
    _running = false;
    cancel_all_timers();
    // The one save after closing has begun. A token notice now comes too late to help, and its
    // box would hold the program open. It is waited for: the file after closing holds exactly
    // this mapping, whatever earlier saves were still waiting to be written.
    seams_.store->save_settings(settings);
    seams_.store->wait_for_writes();
}

bool Quillmere::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Every change of what the content needs ends in a layout request to the window.
    if (event->type() == QEvent::LayoutRequest) {
        fit_minimum_height();
    }
    return handled;
}

void Quillmere::fit_minimum_height() {
    // The design minimum holds unless the content needs more, as the dashboard with the alert
    // banner does at the narrowest width; then nothing may overlap, so the window may not get
    // shorter than that. Narrower content wraps into more lines, so the narrowest width allowed
    // gives the height that suffices at every width.
    const int need = layout()->totalMinimumHeightForWidth(MINIMUM_SIZE.width());
    setMinimumHeight(std::max(MINIMUM_SIZE.height(), need));
}

void Quillmere::closeEvent(QCloseEvent* event) {
    // An open box would otherwise keep its caller waiting past the end of the program; whatever
    // opened it sees that closing has begun and goes no further.
    seams_.boxes->close_all();
    _on_close();
    event->accept();
}

void Quillmere::build_ui() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    // Header: Back button and logo at the left, status at the right; the window's background
    // shows through.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* header_lines = new HeaderLayout(header);
    header_lines->setContentsMargins(20, 20, 20, 12);
    header_lines->setSpacing(HEADER_LINE_GAP);
    grid->addWidget(header, 0, 0);

    auto* leading = new QWidget(header);
    leading->setObjectName(QStringLiteral("header_leading"));
    auto* leading_row = new QHBoxLayout(leading);
    leading_row->setContentsMargins(0, 0, 0, 0);
    leading_row->setSpacing(0);
    header_lines->addWidget(leading);

    back_slot_ = new QWidget(leading);
    auto* back_row = new QHBoxLayout(back_slot_);
    back_row->setContentsMargins(0, 0, 8, 0);
    back_btn = new QPushButton(QCoreApplication::translate("Header", "← Back"), back_slot_);
    back_btn->setObjectName(QStringLiteral("back_btn"));
    back_btn->setAccessibleName(QCoreApplication::translate("Header", "Back"));
    back_btn->setFixedSize(72, 28);
    back_btn->setFont(ui_font(12));
    back_btn->setCursor(Qt::PointingHandCursor);
    connect(back_btn, &QPushButton::clicked, this, [this] { show_dashboard(); });
    back_row->addWidget(back_btn);
    back_slot_->hide();
    leading_row->addWidget(back_slot_);

    _logo = new QWidget(leading);
    _logo->setObjectName(QStringLiteral("logo"));
    auto* logo_row = new QHBoxLayout(_logo);
    logo_row->setContentsMargins(0, 0, 0, 0);
    logo_row->setSpacing(0);
    logo_row->addWidget(new LogoBadge(_logo));
    logo_row->addSpacing(8);
    auto* name = make_label(QStringLiteral("Quillmere"), 21, true, ocean::accent, _logo);
    name->setObjectName(QStringLiteral("app_name"));
    logo_row->addWidget(name);
    logo_row->addSpacing(5);
    auto* tag = make_label(QCoreApplication::translate("Header", "USAGE"), 11, true,
                           ocean::text_dim, _logo);
    tag->setObjectName(QStringLiteral("app_tag"));
    tag->setContentsMargins(0, 7, 0, 0);
    logo_row->addWidget(tag);
    leading_row->addWidget(_logo);

    auto* status_group = new QWidget(header);
    status_group->setObjectName(QStringLiteral("status_group"));
    auto* status_row = new QHBoxLayout(status_group);
    status_row->setContentsMargins(0, 0, 0, 0);
    status_row->setSpacing(0);
    status_row->addStretch(1);
    alert_dot = new EmojiLabel(QString(), status_group);
    alert_dot->setObjectName(QStringLiteral("alert_dot"));
    alert_dot->setFont(ui_font(14));
    // The dot's place keeps its size while the dot flashes: nothing beside or below it moves,
    // and a flash step relays out nothing.
    const QSize dot = widest_hint(alert_dot, {ALERT_DOT});
    alert_dot->setFixedSize(dot);
    status_row->addWidget(alert_dot);
    status_row->addSpacing(STATUS_GAP);
    status_text = make_label(QString(), 12, true, {}, status_group);
    status_text->setObjectName(QStringLiteral("status_text"));
    const QSize status = widest_hint(status_text, status_words());
    status_row->addWidget(status_text);
    status_row->addSpacing(STATUS_GAP);
    verified_label = new EmojiLabel(QString(), status_group);
    verified_label->setObjectName(QStringLiteral("verified_label"));
    verified_label->setFont(ui_font(12));
    set_text_color(verified_label, ocean::success_green);
    const QSize verified = widest_hint(verified_label, {verified_text()});
    status_row->addWidget(verified_label);
    // The header decides its lines from the widest status it can show, so that a change of
    // status or a flash of the dot never moves the panel below it.
    status_group->setMinimumSize(
        dot.width() + STATUS_GAP + status.width() + STATUS_GAP + verified.width(),
        std::max({dot.height(), status.height(), verified.height()}));
    header_lines->addWidget(status_group);

    // The central cell holds both panels; only one is shown at a time.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* central_box = new QVBoxLayout(central);
    central_box->setContentsMargins(20, 10, 20, 10);
    central_box->setSpacing(0);
    grid->addWidget(central, 1, 0);

    dash = new QFrame(central);
    dash->setObjectName(QStringLiteral("dash"));
    dash->setAccessibleName(QCoreApplication::translate("Window", "Dashboard"));
    central_box->addWidget(dash);
    build_dashboard();

    settings_frame = new QScrollArea(central);
    settings_frame->setObjectName(QStringLiteral("settings_frame"));
    settings_frame->setAccessibleName(QCoreApplication::translate("Window", "Settings"));
    settings_frame->setWidgetResizable(true);
    settings_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Style sheet rules are matched when a widget is polished: the scroll bar the area made for
    // itself was polished before the area had its name, so the form's scroll bar rules would
    // miss it. One made now is matched.
    settings_frame->setVerticalScrollBar(new QScrollBar(Qt::Vertical, settings_frame));
    settings_frame->setFrameShape(QFrame::NoFrame);
    // The form's controls take the focus; the area that scrolls them is no stop of its own.
    settings_frame->setFocusPolicy(Qt::NoFocus);
    settings_body = new QWidget();
    settings_body->setObjectName(QStringLiteral("settings_body"));
    auto* form_grid = new QGridLayout(settings_body);
    form_grid->setColumnStretch(0, 1);
    settings_frame->setWidget(settings_body);
    settings_frame->viewport()->setAutoFillBackground(false);
    central_box->addWidget(settings_frame);
    build_settings();

    // Footer: the credit and the version; a click opens the project's page.
    auto* footer = new QWidget(this);
    auto* footer_box = new QVBoxLayout(footer);
    footer_box->setContentsMargins(0, 10, 0, 14);
    footer_label = make_label(QCoreApplication::translate("Window", CREDIT.data()) +
                                  QStringLiteral("  ·  v") + qstr(VERSION),
                              10, false, ocean::text_dim, footer);
    footer_label->setObjectName(QStringLiteral("footer_label"));
    footer_label->setCursor(Qt::PointingHandCursor);
    footer_label->setToolTip(qstr(PROJECT_PAGE));
    footer_box->addWidget(footer_label, 0, Qt::AlignHCenter);
    grid->addWidget(footer, 2, 0);
}

void Quillmere::show_dashboard() {
    _view = "dash";
    calib_rate_follows_form_ = false;
    back_btn->hide();
    back_slot_->hide();
    settings_frame->hide();
    dash->show();
    update_dashboard_ui();
    check_alert();
    _schedule_auto_refresh();
    if (is_verified) {
        refresh_balance(true);
    }
}

void Quillmere::show_settings() {
    _view = "settings";
    back_slot_->show();
    back_btn->show();
    dash->hide();
    settings_frame->show();
}

void Quillmere::set_status(const QString& text, std::string_view color) {
    status_text->setText(text);
    status_text->setAccessibleName(text.isEmpty() ? QCoreApplication::translate("Header", "Status")
                                                  : text);
    set_text_color(status_text, color);
}

void Quillmere::update_header_status() {
    if (is_verified) {
        verified_label->set_text(verified_text());
        set_status(QCoreApplication::translate("Header", "Active"), ocean::success_green);
    } else {
        verified_label->set_text(QString());
        set_status(QCoreApplication::translate("Header", "Inactive"), ocean::text_dim);
    }
}

void Quillmere::_on_wheel(int delta, int button) {
    if (_view == "settings") {
        return;
    }
    _set_alpha(wheel_alpha(_alpha, delta, button));
}

void Quillmere::_set_alpha(double alpha) {
    _alpha = clamp_alpha(alpha);
    // A window system without opacity simply ignores this.
    setWindowOpacity(_alpha);
}

bool Quillmere::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this && _view == "dash") {
            const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
            const int delta = angle.y() != 0 ? angle.y() : angle.x();
            // Scroll-phase events without any movement are not a wheel notch.
            if (delta != 0) {
                _on_wheel(delta, 0);
            }
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == footer_label &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        seams_.browser->open(qstr(PROJECT_PAGE));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Quillmere::cancel_all_timers() {
    for (TimerSlot* slot : {&_auto_after, &_flash_after, &_pulse_after, &_recheck_after,
                            &_redraw_after, &_poll_after}) {
        slot->cancel();
    }
}

double Quillmere::now_seconds() const {
    const auto since_epoch = seams_.clock->now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

}  // namespace quillmere
