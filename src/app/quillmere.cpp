#include "app/quillmere.h"

#include "app/painted_opacity.h"
#include "app/version.h"
#include "app/window_header.h"
#include "app/window_opacity.h"
#include "dashboard/budget_alert.h"
#include "dashboard/dashboard_panel.h"
#include "dashboard/window_fit.h"
#include "history/spend_history.h"
#include "model/top_up.h"
#include "net/service_client.h"
#include "refresh/refresh_cycle.h"
#include "settings/calib_rate_writer.h"
#include "settings/settings_store.h"
#include "settings_view/form_texts.h"
#include "settings_view/save_form.h"
#include "settings_view/settings_panel.h"
#include "tray/desktop_companion.h"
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
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <variant>

namespace quillmere {
namespace {

constexpr QSize DESIGN_SIZE(460, 560);
constexpr QSize MINIMUM_SIZE(430, 520);
constexpr int WELCOME_DELAY_MS = 600;

ReadNotes read_notes(const std::optional<BalanceParts>& parts, std::optional<bool> available) {
    ReadNotes notes;
    if (parts) {
        notes.parts = BalanceSplit{parts->paid, parts->granted};
    }
    notes.available = available;
    return notes;
}

}  // namespace

Quillmere::Quillmere() : Quillmere(real_seams()) {}

Quillmere::Quillmere(WindowSeams seams) : _seams(std::move(seams)) {
    setObjectName(QStringLiteral("quillmere"));
    setWindowTitle(QStringLiteral("Quillmere"));
    resize(DESIGN_SIZE);
    setMinimumSize(MINIMUM_SIZE);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(qstr(ocean::bg)));
    setPalette(background);
    setAutoFillBackground(true);
    setStyleSheet(app_style_sheet());

    settings = Settings(_seams.store->load_settings());
    is_verified = !settings.username().empty() && !settings.token().empty();
    _refresh_cycle =
        std::make_unique<RefreshCycle>(static_cast<RefreshTarget&>(*this), _seams.timers,
                                       _seams.service, _seams.workers, settings.session_started());

    _opacity =
        _seams.opacity.value_or(opacity_method(QGuiApplication::platformName().toStdString()));
    build_ui();
    if (_opacity == OpacityMethod::painted) {
        _painted_opacity = std::make_unique<PaintedOpacity>(*this);
    }
    _start_companion();

    if (is_verified) {
        update_header_status();
        show_dashboard();
    } else {
        show_settings();
        QPointer<Quillmere> self(this);
        _seams.timers->schedule(WELCOME_DELAY_MS, [self] {
            if (self) {
                self->_welcome_popup();
            }
        });
    }

    _refresh_cycle->arm_drain();
    _watch_wheel(this);
}

Quillmere::~Quillmere() {
    cancel_all_timers();
}

std::string_view Quillmere::view_name(View view) {
    return view == View::dashboard ? "dash" : "settings";
}

std::string Quillmere::token() const {
    return settings.token();
}

void Quillmere::save_settings() {
    // Once closing has begun the file holds what closing saved; an operation that a box
    // interrupted must not overwrite it when the box returns.
    if (!_running) {
        return;
    }
    _seams.store->save_settings(settings.map());
    if (_seams.store->take_token_not_remembered_notice()) {
        _seams.boxes->warning(
            QCoreApplication::translate("Boxes", "Token not remembered"),
            QCoreApplication::translate("Boxes", TOKEN_NOT_REMEMBERED_TEXT.data()));
    }
}

void Quillmere::_welcome_popup() {
    // Once closing has begun the event loop is over; no box may open any more.
    if (is_verified || !_running) {
        return;
    }
    _seams.boxes->information(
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
    _seams.store->save_settings(settings.map());
    _seams.store->wait_for_writes();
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
    _seams.boxes->close_all();
    _on_close();
    event->accept();
}

void Quillmere::build_ui() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    _header = new WindowHeader(this);
    connect(_header, &WindowHeader::back_clicked, this, [this] { show_dashboard(); });
    grid->addWidget(_header, 0, 0);

    // The central cell holds both panels; only one is shown at a time.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* central_box = new QVBoxLayout(central);
    central_box->setContentsMargins(20, 10, 20, 10);
    central_box->setSpacing(0);
    grid->addWidget(central, 1, 0);

    _central_box = central_box;
    // The panel a start does not show waits for its first show; a configured start shows the
    // dashboard, a first start the form.
    if (is_verified) {
        build_dashboard();
        // The form waits for its first show; its rate lock, which the file records, does not.
        if (SettingsPanel::lock_stored_rate(settings, CalibRateWriter(settings))) {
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
    dash = new DashboardPanel(settings, _seams.timers, _seams.clock, _central_box->parentWidget());
    // Hidden until shown: it may be built for a call that comes before its first show.
    dash->setVisible(false);
    _central_box->insertWidget(0, dash);
    connect(dash, &DashboardPanel::refresh_clicked, this, [this] { refresh_balance(false); });
    connect(dash, &DashboardPanel::new_session_clicked, this, [this] { new_session(); });
    connect(dash, &DashboardPanel::settings_clicked, this, [this] { show_settings(); });
    connect(dash, &DashboardPanel::dismiss_clicked, this, [this] { dismiss_alert(); });
    connect(dash, &DashboardPanel::top_up_add_clicked, this, [this] { add_top_up(); });
    connect(dash, &DashboardPanel::top_up_not_now_clicked, this, [this] { decline_top_up(); });

    _alert = std::make_unique<BudgetAlert>(settings, *dash, _seams.timers, _seams.clock);
    connect(_alert.get(), &BudgetAlert::cleared, this, [this] {
        _header->keep_alert_dot_place(false);
        // A failed refresh says more than the alert does.
        if (_header->status() != HeaderStatus::offline) {
            _header->set_status(HeaderStatus::active);
        }
    });
    connect(_alert.get(), &BudgetAlert::reached, this, [this] {
        _header->keep_alert_dot_place(true);
        _header->set_status(HeaderStatus::warning);
    });
    connect(_alert.get(), &BudgetAlert::banner_shown, this, [this] { _fit_window(); });
    connect(_alert.get(), &BudgetAlert::dot_flashed, _header, &WindowHeader::show_alert_dot);
    connect(_alert.get(), &BudgetAlert::rechecked, this, [this] { _tell_companion_alert(); });
    if (_companion != nullptr) {
        _companion->watch_live_balance(dash->live_balance_box());
    }
    _watch_wheel(dash);
}

void Quillmere::_watch_wheel(QWidget* root) {
    // Wheel events over the window fade it while the dashboard shows; they are caught on their
    // way in to each widget. The form scrolls with the wheel and is left alone.
    const auto in_form = [this](QWidget* widget) {
        return settings_frame != nullptr &&
               (widget == settings_frame || settings_frame->isAncestorOf(widget));
    };
    root->installEventFilter(this);
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!in_form(widget)) {
            widget->installEventFilter(this);
        }
    }
}

DashboardPanel& Quillmere::dashboard_panel() {
    if (dash == nullptr) {
        build_dashboard();
    }
    return *dash;
}

void Quillmere::build_settings() {
    settings_frame =
        new SettingsPanel(settings, CalibRateWriter(settings), _central_box->parentWidget());
    _central_box->addWidget(settings_frame);
    connect(settings_frame, &SettingsPanel::save_requested, this, [this] { save_and_activate(); });
    connect(settings_frame, &SettingsPanel::back_requested, this, [this] { show_dashboard(); });
    connect(settings_frame, &SettingsPanel::page_requested, this,
            [this](const QString& address) { _seams.browser->open(address); });
    connect(settings_frame, &SettingsPanel::settings_changed, this, [this] { save_settings(); });
    settings_frame->build_form(is_verified);
    // The form offers the wheel's fading only where the window can fade.
    settings_frame->show_wheel_note(_opacity != OpacityMethod::none);
}

SettingsPanel& Quillmere::settings_panel() {
    if (settings_frame == nullptr) {
        build_settings();
    }
    return *settings_frame;
}

void Quillmere::show_dashboard() {
    _view = View::dashboard;
    if (settings_frame != nullptr) {
        settings_frame->form_left();
        settings_frame->hide();
    }
    _header->show_back(false);
    dashboard_panel().show();
    // Before the refresh below takes the button out of use; it gets the focus back after.
    dash->focus_first_control();
    update_dashboard_ui();
    check_alert();
    _refresh_cycle->schedule_periodic_refresh();
    if (is_verified) {
        refresh_balance(true);
    }
}

void Quillmere::show_settings() {
    _view = View::settings;
    _header->show_back(true);
    if (dash != nullptr) {
        dash->hide();
    }
    settings_panel().show();
    settings_frame->focus_first_control();
}

void Quillmere::update_header_status() {
    _header->show_verified(is_verified);
    if (is_verified) {
        _header->set_status(HeaderStatus::active);
    } else {
        _header->set_status(HeaderStatus::inactive);
    }
    // The tray's look and menu follow the header.
    if (_companion != nullptr) {
        _companion->verification_shown();
    }
}

void Quillmere::_on_wheel(int delta, int button) {
    if (_view == View::settings) {
        return;
    }
    _set_alpha(wheel_alpha(_alpha, delta, button));
}

void Quillmere::_set_alpha(double alpha) {
    _alpha = clamp_alpha(alpha);
    switch (_opacity) {
        case OpacityMethod::window_system:
            setWindowOpacity(_alpha);
            break;
        case OpacityMethod::painted:
            _painted_opacity->set(_alpha);
            break;
        case OpacityMethod::none:
            // Asked anyway, the window system would only complain at every notch.
            break;
    }
}

bool Quillmere::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this && _view == View::dashboard) {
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
        _seams.browser->open(qstr(PROJECT_PAGE));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Quillmere::cancel_all_timers() {
    _refresh_cycle->cancel_periodic_refresh();
    if (dash != nullptr) {
        _alert->cancel_timers();
        dash->cancel_timers();
    }
    _refresh_cycle->cancel_drain();
}

// ---- Dashboard panel, meter and alert ----

void Quillmere::update_dashboard_ui() {
    dashboard_panel().update_figures();
}

BudgetAlert& Quillmere::budget_alert() {
    // The alert is built with the dashboard whose banner and meter it drives.
    dashboard_panel();
    return *_alert;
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
    const SaveFormCheck check = check_save_form(settings_panel().form_texts());
    if (const auto* problem = std::get_if<SaveFormProblem>(&check)) {
        _report_form_problem(*problem);
        return;
    }
    const SaveFormValues& values = std::get<SaveFormValues>(check);
    const std::optional<BalanceResult> result = _verify_token(values.token);
    if (!result) {
        return;
    }
    // Another account's balance is no spend of this one: the history starts a new stretch.
    const bool account_switched = values.token != token() || values.username != settings.username();
    store_saved_form(settings, values, result->balance, result->currency);
    settings_frame->show_currency(QString::fromStdString(result->currency));
    // The form has just set the amount bought: a rise offered before is answered by it.
    _withdraw_top_up();
    if (account_switched) {
        ++_account_switches;
    }
    // The baseline just stored starts the new tracking session.
    _refresh_cycle->session().session_began();
    save_settings();
    // Closed while the token notice was open: the program is ending.
    if (!_running) {
        return;
    }
    if (account_switched) {
        _companion->account_switched(result->balance > 0,
                                     read_notes(result->parts, result->available));
    }
    _activate_saved_account(result->balance == 0);
}

void Quillmere::_report_form_problem(SaveFormProblem problem) {
    switch (problem) {
        case SaveFormProblem::amount_missing:
            _seams.boxes->warning(QCoreApplication::translate("Boxes", AMOUNT_MISSING_TITLE.data()),
                                  QCoreApplication::translate("Boxes", AMOUNT_MISSING_TEXT.data()));
            break;
        case SaveFormProblem::bad_number:
            _seams.boxes->error(QCoreApplication::translate("Boxes", FORM_ERROR_TITLE.data()),
                                QCoreApplication::translate("Boxes", BAD_NUMBER_TEXT.data()));
            break;
        case SaveFormProblem::credentials_missing:
            _seams.boxes->error(
                QCoreApplication::translate("Boxes", FORM_ERROR_TITLE.data()),
                QCoreApplication::translate("Boxes", CREDENTIALS_MISSING_TEXT.data()));
            break;
    }
}

std::optional<BalanceResult> Quillmere::_verify_token(const std::string& token) {
    // The call below blocks the UI thread; the new label must be on screen before it does.
    settings_panel().show_verifying();
    QCoreApplication::processEvents();
    // A close request handled just now has saved the settings as they were; nothing more.
    if (!_running) {
        return std::nullopt;
    }
    BalanceResult result = _seams.service->fetch_balance(token);
    settings_panel().show_verification_done();
    if (!result.ok) {
        is_verified = false;
        update_header_status();
        _seams.boxes->error(QCoreApplication::translate("Boxes", API_KEY_ERROR_TITLE.data()),
                            QString::fromStdString(result.message));
        return std::nullopt;
    }
    return result;
}

void Quillmere::_activate_saved_account(bool no_balance_read) {
    is_verified = true;
    update_header_status();
    show_dashboard();
    // The balance just read is news to the desktop as a refresh's would be.
    _companion->balance_saved();
    if (no_balance_read) {
        _seams.boxes->warning(QCoreApplication::translate("Boxes", NO_BALANCE_TITLE.data()),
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
    _refresh_cycle->refresh(silent);
}

bool Quillmere::may_refresh() const {
    return is_verified && _running;
}

bool Quillmere::wants_periodic_refresh() const {
    return is_verified && _view == View::dashboard && _running;
}

bool Quillmere::still_running() const {
    return _running;
}

RefreshRequest Quillmere::refresh_request() const {
    return {token(), settings.hermes_url()};
}

void Quillmere::refresh_started() {
    _refresh_account = _account_switches;
    dashboard_panel().show_refreshing(true);
}

void Quillmere::_on_fetch(const FetchResult& result) {
    const auto& [ok, msg, balance, currency, silent, hermes_now, sessions_now, parts, available] =
        result;
    dashboard_panel().show_refreshing(false);

    if (!ok) {
        _header->set_status(HeaderStatus::offline);
        _companion->refresh_failed();
        if (!silent) {
            _refresh_box(BoxKind::error, QCoreApplication::translate("Boxes", "Error"), msg);
        }
    } else {
        std::optional<double> rise;
        if (balance > 0) {
            // Of the account the refresh began with: a save since may have switched it.
            if (_refresh_account == _account_switches) {
                rise = balance_rise(settings.current_balance(), settings.currency(), balance,
                                    currency);
            }
            settings.set_current_balance(balance);
            settings.set_currency(currency);
            if (settings_frame != nullptr) {
                settings_frame->show_currency(qstr(currency));
            }
            save_settings();
        } else if (!silent) {
            _refresh_box(BoxKind::warning, QCoreApplication::translate("Boxes", "Balance"), msg);
        }
        is_verified = true;
        if (rise) {
            _offer_top_up(*rise);
        }
        update_header_status();
        update_dashboard_ui();
        check_alert();
        ReadNotes notes = read_notes(parts, available);
        notes.topped_up = rise.has_value();
        _companion->result_applied(balance > 0, notes);
    }

    _hermes_rules(hermes_now, sessions_now);
    _baseline_rule(ok, balance);
    _refresh_cycle->schedule_periodic_refresh();
}

void Quillmere::_refresh_box(BoxKind kind, const QString& title, const std::string& msg) {
    // The watch goes on while the box waits for someone; while one waits, the header alone
    // tells of later failures.
    if (_refresh_box_open) {
        return;
    }
    _refresh_box_open = true;
    QPointer<Quillmere> self(this);
    _seams.boxes->show_without_waiting(kind, title, qstr(msg), [self] {
        if (self) {
            self->_refresh_box_open = false;
        }
    });
}

void Quillmere::_hermes_rules(bool hermes_now, long long sessions_now) {
    if (_refresh_cycle->session().hermes_ends_session(hermes_now, sessions_now)) {
        _reset_session();
    }
    // Saved with the next save; the count is never read back.
    settings.set_hermes_sessions(sessions_now);
}

void Quillmere::_baseline_rule(bool ok, double balance) {
    if (!_refresh_cycle->session().takes_baseline(ok, balance)) {
        return;
    }
    settings.set_starting_balance(balance);
    settings.set_session_started(true);
    _refresh_cycle->session().session_began();
    save_settings();
    update_dashboard_ui();
}

void Quillmere::_reset_session() {
    settings.set_starting_balance(std::max(settings.current_balance(), 0.0));
    settings.set_session_started(true);
    _refresh_cycle->session().session_began();
    save_settings();
    update_dashboard_ui();
}

void Quillmere::new_session() {
    _reset_session();
}

// ---- Top-up notice ----

void Quillmere::_offer_top_up(double rise) {
    // Unanswered rises add up: the answer is for all of them.
    _top_up_offered += rise;
    dashboard_panel().show_top_up(_top_up_offered);
}

void Quillmere::_withdraw_top_up() {
    _top_up_offered = 0.0;
    if (dash != nullptr) {
        dash->hide_top_up();
    }
}

void Quillmere::add_top_up() {
    if (_top_up_offered <= 0) {
        return;
    }
    add_to_amount_bought(settings, _top_up_offered);
    _withdraw_top_up();
    if (settings_frame != nullptr) {
        settings_frame->show_amount_bought();
    }
    save_settings();
    update_dashboard_ui();
    // The percent has changed: the alert and the tray follow it.
    check_alert();
}

void Quillmere::decline_top_up() {
    _withdraw_top_up();
    _companion->figures_changed();
}

// ---- Desktop companion ----

void Quillmere::_start_companion() {
    _companion = std::make_unique<WindowCompanion>(
        static_cast<CompanionWindow&>(*this), _seams.browser, _seams.notifier, _seams.tray,
        _seams.store->directory() / HISTORY_FILE, _seams.clock, _seams.store->writer());
    if (dash != nullptr) {
        _companion->watch_live_balance(dash->live_balance_box());
    }
    auto* history_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(history_key, &QShortcut::activated, this,
            [this] { _companion->desktop().show_history(this); });
}

void Quillmere::_tell_companion_alert() {
    _companion->alert_evaluated(_alert->active(), _alert->shown());
}

}  // namespace quillmere
