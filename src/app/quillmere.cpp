#include "app/quillmere.h"

#include "app/version.h"
#include "app/window_header.h"
#include "app/window_opacity.h"
#include "dashboard/budget_alert.h"
#include "dashboard/dashboard_panel.h"
#include "dashboard/window_fit.h"
#include "history/spend_history.h"
#include "net/service_client.h"
#include "refresh/refresh_cycle.h"
#include "settings/settings_store.h"
#include "settings_view/calibration_rate.h"
#include "settings_view/form_texts.h"
#include "settings_view/save_form.h"
#include "settings_view/settings_panel.h"
#include "tray/window_companion.h"
#include "ui/app_style_sheet.h"
#include "ui/browser_opener.h"
#include "ui/make_label.h"
#include "ui/message_boxes.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <variant>

namespace quillmere {
namespace {

constexpr QSize DESIGN_SIZE(460, 560);
constexpr QSize MINIMUM_SIZE(430, 520);
constexpr int WELCOME_DELAY_MS = 600;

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
    refresh_cycle_ = std::make_unique<RefreshCycle>(
        static_cast<RefreshTarget&>(*this), seams_.timers, seams_.service, seams_.workers,
        started != settings.end() && started->is_boolean() && started->get<bool>());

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

    refresh_cycle_->arm_drain();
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

    header_ = new WindowHeader(this);
    connect(header_, &WindowHeader::back_clicked, this, [this] { show_dashboard(); });
    grid->addWidget(header_, 0, 0);

    // The central cell holds both panels; only one is shown at a time.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* central_box = new QVBoxLayout(central);
    central_box->setContentsMargins(20, 10, 20, 10);
    central_box->setSpacing(0);
    grid->addWidget(central, 1, 0);

    central_box_ = central_box;
    // The panel a start does not show waits for its first show; a configured start shows the
    // dashboard, a first start the form.
    if (is_verified) {
        build_dashboard();
        // The form waits for its first show; its rate lock, which the file records, does not.
        if (SettingsPanel::lock_stored_rate(settings)) {
            save_settings();
        }
    } else {
        build_settings();
    }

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

void Quillmere::build_dashboard() {
    dash = new DashboardPanel(settings, seams_.timers, seams_.clock, central_box_->parentWidget());
    // Hidden until shown: it may be built for a call that comes before its first show.
    dash->setVisible(false);
    central_box_->insertWidget(0, dash);
    connect(dash, &DashboardPanel::refresh_clicked, this, [this] { refresh_balance(false); });
    connect(dash, &DashboardPanel::new_session_clicked, this, [this] { new_session(); });
    connect(dash, &DashboardPanel::settings_clicked, this, [this] { show_settings(); });
    connect(dash, &DashboardPanel::dismiss_clicked, this, [this] { dismiss_alert(); });

    alert_ = std::make_unique<BudgetAlert>(settings, *dash, seams_.timers, seams_.clock);
    connect(alert_.get(), &BudgetAlert::cleared, this, [this] {
        // A failed refresh says more than the alert does.
        if (header_->status() != QCoreApplication::translate("Header", "Offline")) {
            set_status(QCoreApplication::translate("Header", "Active"), ocean::success_green);
        }
    });
    connect(alert_.get(), &BudgetAlert::reached, this, [this] {
        set_status(QCoreApplication::translate("Header", "Warning"), ocean::alert_red);
    });
    connect(alert_.get(), &BudgetAlert::banner_shown, this, [this] { _fit_window(); });
    connect(alert_.get(), &BudgetAlert::dot_flashed, header_, &WindowHeader::show_alert_dot);
    connect(alert_.get(), &BudgetAlert::rechecked, this, [this] { _tell_companion_alert(); });
    if (companion_ != nullptr) {
        companion_->watch_live_balance(dash->live_balance_box());
    }
}

DashboardPanel& Quillmere::dashboard_panel() {
    if (dash == nullptr) {
        build_dashboard();
    }
    return *dash;
}

void Quillmere::build_settings() {
    settings_frame = new SettingsPanel(settings, central_box_->parentWidget());
    central_box_->addWidget(settings_frame);
    connect(settings_frame, &SettingsPanel::save_requested, this, [this] { save_and_activate(); });
    connect(settings_frame, &SettingsPanel::back_requested, this, [this] { show_dashboard(); });
    connect(settings_frame, &SettingsPanel::page_requested, this,
            [this](const QString& address) { seams_.browser->open(address); });
    connect(settings_frame, &SettingsPanel::settings_changed, this, [this] { save_settings(); });
    settings_frame->build_form(is_verified);
}

SettingsPanel& Quillmere::settings_panel() {
    if (settings_frame == nullptr) {
        build_settings();
    }
    return *settings_frame;
}

void Quillmere::show_dashboard() {
    _view = "dash";
    if (settings_frame != nullptr) {
        settings_frame->form_left();
        settings_frame->hide();
    }
    header_->show_back(false);
    dashboard_panel().show();
    // Before the refresh below takes the button out of use; it gets the focus back after.
    dash->focus_first_control();
    update_dashboard_ui();
    check_alert();
    refresh_cycle_->schedule_periodic_refresh();
    if (is_verified) {
        refresh_balance(true);
    }
}

void Quillmere::show_settings() {
    _view = "settings";
    header_->show_back(true);
    if (dash != nullptr) {
        dash->hide();
    }
    settings_panel().show();
    settings_frame->focus_first_control();
}

void Quillmere::set_status(const QString& text, std::string_view color) {
    header_->set_status(text, color);
}

void Quillmere::update_header_status() {
    header_->show_verified(is_verified);
    if (is_verified) {
        set_status(QCoreApplication::translate("Header", "Active"), ocean::success_green);
    } else {
        set_status(QCoreApplication::translate("Header", "Inactive"), ocean::text_dim);
    }
    // The tray's look and menu follow the header.
    if (companion_ != nullptr) {
        companion_->verification_shown();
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
    refresh_cycle_->cancel_periodic_refresh();
    if (dash != nullptr) {
        alert_->cancel_timers();
        dash->cancel_timers();
    }
    refresh_cycle_->cancel_drain();
}

// ---- Dashboard panel, meter and alert ----

void Quillmere::update_dashboard_ui() {
    dashboard_panel().update_figures();
}

void Quillmere::draw_meter(double percent) {
    dashboard_panel().draw_meter(percent);
}

BudgetAlert& Quillmere::budget_alert() {
    // The alert is built with the dashboard whose banner and meter it drives.
    dashboard_panel();
    return *alert_;
}

void Quillmere::check_alert() {
    budget_alert().evaluate(false);
    _tell_companion_alert();
}

void Quillmere::dismiss_alert() {
    budget_alert().dismiss();
}

void Quillmere::_fit_window() {
    // Settling the layout may already raise the window's minimum height to fit the banner; the
    // fit is measured against the size the window had before.
    const QSize before = size();
    // The banner's height counts only once the pending layout requests are through; nested
    // layouts settle one level per round, and the header's lines follow the view just switched
    // to only once its inner groups have.
    constexpr int NESTING = 4;
    for (int round = 0; round < NESTING; ++round) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        layout()->activate();
    }
    // Wrapped labels need more height on a narrower window; the fitted width is the one to ask.
    const int need =
        hasHeightForWidth() ? heightForWidth(FITTED_WINDOW_WIDTH) : sizeHint().height();
    if (const auto fitted = fitted_window_size(before, need)) {
        resize(*fitted);
    }
}

// ---- Settings view ----

void Quillmere::save_and_activate() {
    // A Return queued while "Verifying..." shows must not start a second verification.
    if (!settings_panel().save_enabled()) {
        return;
    }

    const SaveFormTexts texts = settings_panel().form_texts();
    const SaveFormCheck check = check_save_form(texts);
    if (const auto* problem = std::get_if<SaveFormProblem>(&check)) {
        switch (*problem) {
            case SaveFormProblem::amount_missing:
                seams_.boxes->warning(
                    QCoreApplication::translate("Boxes", AMOUNT_MISSING_TITLE.data()),
                    QCoreApplication::translate("Boxes", AMOUNT_MISSING_TEXT.data()));
                break;
            case SaveFormProblem::bad_number:
                seams_.boxes->error(QCoreApplication::translate("Boxes", FORM_ERROR_TITLE.data()),
                                    QCoreApplication::translate("Boxes", BAD_NUMBER_TEXT.data()));
                break;
            case SaveFormProblem::credentials_missing:
                seams_.boxes->error(
                    QCoreApplication::translate("Boxes", FORM_ERROR_TITLE.data()),
                    QCoreApplication::translate("Boxes", CREDENTIALS_MISSING_TEXT.data()));
                break;
        }
        return;
    }
    const SaveFormValues& values = std::get<SaveFormValues>(check);

    // The call below blocks the UI thread; the new label must be on screen before it does.
    settings_panel().show_verifying();
    QCoreApplication::processEvents();
    // A close request handled just now has saved the settings as they were; nothing more.
    if (!_running) {
        return;
    }
    const BalanceResult result = seams_.service->fetch_balance(values.token);
    settings_panel().show_verification_done();

    if (!result.ok) {
        is_verified = false;
        update_header_status();
        seams_.boxes->error(QCoreApplication::translate("Boxes", API_KEY_ERROR_TITLE.data()),
                            QString::fromStdString(result.message));
        return;
    }

    const double rate = calibration_rate(static_cast<double>(values.calib_tokens),
                                         values.calib_topups, result.balance)
                            .value_or(0.0);
    const double live_balance = result.balance == 0 ? values.amount : result.balance;
    // Another account's balance is no spend of this one: the history starts a new stretch.
    const bool account_switched =
        values.token != token() || values.username != text_setting(settings, "username");
    settings["username"] = values.username;
    settings["token"] = values.token;
    settings["spend_allocation"] = values.amount;
    settings["current_balance"] = live_balance;
    settings["starting_balance"] = live_balance;
    settings["currency"] = result.currency;
    settings["alert_threshold"] = values.alert_threshold;
    settings["model"] = values.model;
    settings["output_share"] = values.output_share;
    settings["cache_hit_share"] = values.cache_hit_share;
    settings["hermes_url"] = values.hermes_url;
    settings["calib_tokens"] = values.calib_tokens;
    settings["calib_topups"] = values.calib_topups;
    settings["calib_rate"] = rate;
    settings_frame->show_currency(QString::fromStdString(result.currency));

    // The baseline just stored starts the new tracking session.
    settings["session_started"] = true;
    refresh_cycle_->session().session_began();
    save_settings();
    // Closed while the token notice was open: the program is ending.
    if (!_running) {
        return;
    }

    if (account_switched) {
        companion_->account_switched(result.balance > 0);
    }

    is_verified = true;
    update_header_status();
    show_dashboard();
    // The balance just read is news to the desktop as a refresh's would be.
    companion_->balance_saved();
    if (result.balance == 0) {
        seams_.boxes->warning(QCoreApplication::translate("Boxes", NO_BALANCE_TITLE.data()),
                              QCoreApplication::translate("Boxes", NO_BALANCE_TEXT.data()));
        // Closed while the box was open: the program is ending.
        if (!_running) {
            return;
        }
    }
    refresh_balance(true);
}

// ---- Refresh cycle ----

void Quillmere::refresh_balance(bool silent) {
    refresh_cycle_->refresh(silent);
}

bool Quillmere::may_refresh() const {
    return is_verified && _running;
}

bool Quillmere::wants_periodic_refresh() const {
    return is_verified && _view == "dash" && _running;
}

bool Quillmere::still_running() const {
    return _running;
}

RefreshRequest Quillmere::refresh_request() const {
    return {token(), text_setting(settings, "hermes_url")};
}

void Quillmere::refresh_started() {
    dashboard_panel().show_refreshing(true);
}

void Quillmere::apply_result(const FetchResult& result) {
    _on_fetch(result);
}

void Quillmere::_on_fetch(const FetchResult& result) {
    const auto& [ok, msg, balance, currency, silent, hermes_now, sessions_now] = result;
    dashboard_panel().show_refreshing(false);

    if (!ok) {
        set_status(QCoreApplication::translate("Header", "Offline"), ocean::alert_red);
        companion_->refresh_failed();
        if (!silent) {
            _refresh_box(BoxKind::error, QCoreApplication::translate("Boxes", "Error"), msg);
        }
    } else {
        if (balance > 0) {
            settings["current_balance"] = balance;
            settings["currency"] = currency;
            if (settings_frame != nullptr) {
                settings_frame->show_currency(qstr(currency));
            }
            save_settings();
        } else if (!silent) {
            _refresh_box(BoxKind::warning, QCoreApplication::translate("Boxes", "Balance"), msg);
        }
        is_verified = true;
        update_header_status();
        update_dashboard_ui();
        check_alert();
        companion_->result_applied(balance > 0);
    }

    _hermes_rules(hermes_now, sessions_now);
    _baseline_rule(ok, balance);
    refresh_cycle_->schedule_periodic_refresh();
}

void Quillmere::_refresh_box(BoxKind kind, const QString& title, const std::string& msg) {
    // The watch goes on while the box waits for someone; while one waits, the header alone
    // tells of later failures.
    if (_refresh_box_open) {
        return;
    }
    _refresh_box_open = true;
    QPointer<Quillmere> self(this);
    seams_.boxes->show_without_waiting(kind, title, qstr(msg), [self] {
        if (self) {
            self->_refresh_box_open = false;
        }
    });
}

void Quillmere::_hermes_rules(bool hermes_now, long long sessions_now) {
    if (refresh_cycle_->session().hermes_ends_session(hermes_now, sessions_now)) {
        _reset_session();
    }
    // Saved with the next save; the count is never read back.
    settings["hermes_sessions"] = sessions_now;
}

void Quillmere::_baseline_rule(bool ok, double balance) {
    if (!refresh_cycle_->session().takes_baseline(ok, balance)) {
        return;
    }
    settings["starting_balance"] = balance;
    settings["session_started"] = true;
    refresh_cycle_->session().session_began();
    save_settings();
    update_dashboard_ui();
}

void Quillmere::_reset_session() {
    settings["starting_balance"] = std::max(_num(settings, "current_balance", 0.0), 0.0);
    settings["session_started"] = true;
    refresh_cycle_->session().session_began();
    save_settings();
    update_dashboard_ui();
}

void Quillmere::new_session() {
    _reset_session();
}

// ---- Desktop companion ----

void Quillmere::_start_companion() {
    companion_ = std::make_unique<WindowCompanion>(
        static_cast<CompanionWindow&>(*this), seams_.browser, seams_.notifier, seams_.tray,
        seams_.store->directory() / HISTORY_FILE, seams_.clock, seams_.store->writer());
    if (dash != nullptr) {
        companion_->watch_live_balance(dash->live_balance_box());
    }
}

void Quillmere::refresh_now() {
    refresh_balance(false);
}

void Quillmere::begin_new_session() {
    new_session();
}

void Quillmere::_tell_companion_alert() {
    companion_->alert_evaluated(alert_->active(), alert_->shown());
}

}  // namespace quillmere
