/*
 * Builds the dashboard once, as rows of a three-column grid, and afterwards only changes texts,
 * visibility and focus. The constructor creates the widgets with placeholder or empty contents;
 * update_figures() then reads the settings and fills the stat boxes, the meter and the summary
 * line from one set of figures. Button clicks leave the panel as signals, and the owner answers
 * through methods such as show_refreshing() or hide_alert_banner(). The alert banner and the
 * top-up notice are built hidden and take up room only while they are shown.
 */
#include "dashboard/dashboard_panel.h"

#include "dashboard/fitting_figure.h"
#include "dashboard/meter_canvas.h"
#include "dashboard/stat_box.h"
#include "dashboard/stat_box_rows.h"
#include "dashboard/summary_label.h"
#include "dashboard/top_up_notice.h"
#include "dashboard/usage_meter.h"
#include "model/money_format.h"
#include "model/pricing.h"
#include "model/usage.h"
#include "ui/container_roles.h"
#include "ui/emoji_text.h"
#include "ui/fonts.h"
#include "ui/local_time.h"
#include "ui/make_label.h"
#include "ui/ocean.h"
#include "ui/panel_padding.h"
#include "ui/return_key_clicks.h"
#include "ui/wall_clock.h"
#include "ui/widget_style.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere {
namespace {

constexpr int DASH_COLUMNS = 3;
constexpr int STAT_BOX_PADDING = 8;
constexpr int SIDE_PADDING = 15;
// Rows 0 to 6 are filled by the construction steps with literal row numbers; these two optional
// rows come below them, so showing one moves nothing above it.
constexpr int ALERT_ROW = 7;
constexpr int TOP_UP_ROW = 8;

// A function rather than a constant, because translate() looks the text up at the moment of the
// call: a constant would be fixed before a translator could be installed.
QString refreshing_text() {
    return QCoreApplication::translate("Dashboard", "Refreshing...");
}
QString refresh_text() {
    return QCoreApplication::translate("Dashboard", "🔄 Refresh Live Balance");
}
// The button's text without its emoji, which a screen reader would spell out.
QString refresh_name() {
    return QCoreApplication::translate("Dashboard", "Refresh Live Balance");
}

// Left and right margin of the rows that span the whole panel, whose two sides both lie on the
// panel's edge.
constexpr int SIDE = from_panel_edge(SIDE_PADDING);

QString money(double amount) {
    return QString::fromStdString(format_money(amount));
}

// One zone of the legend: its dot and its range, from `lower` to the zone's bound.
QWidget* legend_cell(std::size_t zone, double lower, QWidget* legend) {
    // The casts cut off any fraction. A zone from 50 to a bound of 80 reads " 50-80%"; the leading
    // space sets the range apart from the dot.
    const QString caption = QString::asprintf(" %d-%d%%", static_cast<int>(lower),
                                              static_cast<int>(ZONES[zone].upper_bound));
    // ZONES and ZONE_NAMES are read with the same index, so they must keep the same order.
    // translate() takes a C string, so each name has to end in a null character.
    const QString name = QCoreApplication::translate("Dashboard", ZONE_NAMES[zone].data());
    auto* cell = new QWidget(legend);
    cell->setAccessibleName(name + caption);
    auto* cell_row = new QHBoxLayout(cell);
    cell_row->setContentsMargins(0, 0, 0, 0);
    cell_row->setSpacing(0);
    cell_row->addStretch(1);
    auto* dot = make_label(QStringLiteral("●"), 10, false, ZONES[zone].color, cell);
    dot->setObjectName(QStringLiteral("legend_dot"));
    dot->setAccessibleName(name);
    cell_row->addWidget(dot);
    auto* caption_label = make_label(caption, 9, false, ocean::text_dim, cell);
    caption_label->setObjectName(QStringLiteral("legend_caption"));
    cell_row->addWidget(caption_label);
    cell_row->addStretch(1);
    return cell;
}

}  // namespace

// build_grid() has to come first, since the later steps place their widgets through grid_. No
// figures are computed here; the boxes show their starting text until update_figures() is called.
DashboardPanel::DashboardPanel(const Settings& settings, const std::shared_ptr<UiTimers>& timers,
                               std::shared_ptr<WallClock> clock, QWidget* parent)
    : QFrame(parent), settings_(settings), clock_(std::move(clock)) {
    use_container_roles();
    setObjectName(QStringLiteral("dash"));
    setAccessibleName(QCoreApplication::translate("Window", "Dashboard"));
    // Widgets join the focus chain in the order they are made: the steps keep that order.
    build_grid();
    add_stat_boxes();
    add_meter(timers);
    add_meter_legend();
    build_alert_banner();
    add_summary_line();
    add_button_row();
    add_settings_button();
    add_top_up_notice();
}

// The child widgets are deleted by Qt through their parents, so the raw pointers kept as members
// need no clean-up here.
DashboardPanel::~DashboardPanel() = default;

void DashboardPanel::build_grid() {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    // Equal stretch shares spare width evenly, so the three stat boxes of a row can grow alike.
    for (int col = 0; col < DASH_COLUMNS; ++col) {
        grid_->setColumnStretch(col, 1);
    }
}

void DashboardPanel::add_stat_boxes() {
    for (const StatBoxRow& box : STAT_BOXES) {
        add_stat_box(box);
    }
    // Spare height goes to the two rows of stat boxes; the other rows keep a stretch of 0 and stay
    // at the height they need.
    grid_->setRowStretch(0, 1);
    grid_->setRowStretch(1, 1);
}

void DashboardPanel::add_stat_box(const StatBoxRow& row) {
    // The untranslated title is both the lookup text for translate() and the key in stat_boxes_,
    // so set_stat() finds the box whatever the language.
    const std::string title(row.title);
    auto* box = new StatBox(QCoreApplication::translate("Dashboard", title.c_str()), row.color,
                            qstr(row.prefix) + QStringLiteral("0"));
    const int last_col = DASH_COLUMNS - 1;
    // Only sides that touch the panel's border go through from_panel_edge(). The box at row 0,
    // column 0 has its left and top adjusted; one at row 1, column 1 keeps 8 on all four sides.
    // The bottom is never adjusted, as the meter's row follows.
    const QMargins padding(
        row.col == 0 ? from_panel_edge(STAT_BOX_PADDING) : STAT_BOX_PADDING,
        row.row == 0 ? from_panel_edge(STAT_BOX_PADDING) : STAT_BOX_PADDING,
        row.col == last_col ? from_panel_edge(STAT_BOX_PADDING) : STAT_BOX_PADDING,
        STAT_BOX_PADDING);
    grid_->addWidget(padded_widget(box, padding, this), row.row, row.col);
    stat_boxes_[title] = box;
}

void DashboardPanel::add_meter(const std::shared_ptr<UiTimers>& timers) {
    meter_ = new UsageMeter(settings_, timers, this);
    // The grid holds the meter's canvas, while meter_ itself is kept to receive the percent and
    // the drawing calls.
    grid_->addWidget(padded_widget(meter_->canvas(), {SIDE, 12, SIDE, 2}, this), 2, 0, 1,
                     DASH_COLUMNS);
}

void DashboardPanel::add_meter_legend() {
    auto* legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("meter_legend"));
    legend->setAccessibleName(QCoreApplication::translate("Dashboard", "Meter zones"));
    auto* legend_row = new QHBoxLayout(legend);
    legend_row->setContentsMargins(SIDE, 0, SIDE, 4);
    legend_row->setSpacing(0);
    // Each zone starts where the one before it ended, so ZONES must be in ascending order. Bounds
    // of 50 and 80 would give 0-50 and 50-80.
    double lower = 0.0;
    for (std::size_t i = 0; i < ZONES.size(); ++i) {
        legend_row->addWidget(legend_cell(i, lower, legend), 1);
        lower = ZONES[i].upper_bound;
    }
    grid_->addWidget(legend, 3, 0, 1, DASH_COLUMNS);
}

void DashboardPanel::build_alert_banner() {
    // The banner is built now but enters the grid only while the alert shows it.
    // Made inside the panel, not as a window of its own, so that it is never read as one.
    auto* alert_frame = new QFrame(this);
    // A screen reader speaks a notification, title and text, as it comes on screen.
    set_container_role(alert_frame, QAccessible::Notification);
    alert_frame->setObjectName(QStringLiteral("alert_frame"));
    alert_frame->setAccessibleName(QCoreApplication::translate("Dashboard", "Budget alert"));
    auto* banner = new QVBoxLayout(alert_frame);
    banner->setContentsMargins(0, 10, 0, 8);
    banner->setSpacing(0);
    // Both labels start empty; set_alert_message() fills them before the banner is shown.
    alert_text_ = new EmojiLabel(QString(), alert_frame);
    alert_text_->setObjectName(QStringLiteral("alert_text"));
    alert_text_->setFont(ui_font(13, true));
    set_text_color(alert_text_, ocean::alert_red);
    banner->addWidget(alert_text_, 0, Qt::AlignHCenter);
    banner->addSpacing(4);
    alert_sub_ = make_label(QString(), 11, false, ocean::alert_soft, alert_frame);
    alert_sub_->setObjectName(QStringLiteral("alert_sub"));
    banner->addWidget(alert_sub_, 0, Qt::AlignHCenter);
    banner->addSpacing(6);
    banner->addWidget(new_dismiss_button(alert_frame), 0, Qt::AlignHCenter);
    // The padding belongs to the slot, so hiding the slot takes away the banner and the space
    // around it together.
    alert_slot_ = padded_widget(alert_frame, {SIDE, 6, SIDE, 0}, this);
    alert_slot_->setObjectName(QStringLiteral("alert_slot"));
    // Without this the slot would appear together with the panel, at a position no layout had
    // given it.
    alert_slot_->hide();
}

QPushButton* DashboardPanel::new_dismiss_button(QWidget* parent) {
    auto* dismiss_btn =
        new QPushButton(QCoreApplication::translate("Dashboard", "Dismiss"), parent);
    dismiss_btn->setObjectName(QStringLiteral("dismiss_btn"));
    dismiss_btn->setAccessibleName(QCoreApplication::translate("Dashboard", "Dismiss"));
    dismiss_btn->setFixedSize(80, 24);
    dismiss_btn->setFont(ui_font(11));
    dismiss_btn->setCursor(Qt::PointingHandCursor);
    new ReturnKeyClicks(dismiss_btn);
    // The click is only passed on as a signal of the panel. Hiding the banner is left to the
    // receiver, which also has to note the time of the dismissal.
    connect(dismiss_btn, &QPushButton::clicked, this, &DashboardPanel::dismiss_clicked);
    return dismiss_btn;
}

void DashboardPanel::add_summary_line() {
    // The line is wider than the panel at its design width; it breaks between its parts
    // instead of being cut off.
    last_update_label_ = new SummaryLabel(QStringLiteral("  |  "), this);
    last_update_label_->setFont(ui_font(10));
    set_text_color(last_update_label_, ocean::text_dim);
    last_update_label_->setObjectName(QStringLiteral("last_update_label"));
    last_update_label_->setContentsMargins(0, 8, 0, 0);
    grid_->addWidget(last_update_label_, 4, 0, 1, DASH_COLUMNS);
}

void DashboardPanel::add_button_row() {
    auto* button_row = new QWidget(this);
    button_row->setObjectName(QStringLiteral("dash_buttons"));
    auto* buttons = new QHBoxLayout(button_row);
    buttons->setContentsMargins(SIDE, 10, SIDE, 8);
    buttons->setSpacing(8);
    refresh_btn_ = new EmojiButton(refresh_text(), button_row);
    refresh_btn_->setObjectName(QStringLiteral("refresh_btn"));
    refresh_btn_->setAccessibleName(refresh_name());
    // font() gives read-only access, so a copy is made bold and set again; the button keeps its
    // default family and size.
    QFont bold_default = refresh_btn_->font();
    bold_default.setBold(true);
    refresh_btn_->setFont(bold_default);
    refresh_btn_->setCursor(Qt::PointingHandCursor);
    connect(refresh_btn_, &QPushButton::clicked, this, &DashboardPanel::refresh_clicked);
    // With stretch 1 here and 0 for the other button, the refresh button takes all the spare width
    // of the row.
    buttons->addWidget(refresh_btn_, 1);
    auto* new_session_btn =
        new EmojiButton(QCoreApplication::translate("Dashboard", "🆕 New Session"), button_row);
    new_session_btn->setObjectName(QStringLiteral("new_session_btn"));
    new_session_btn->setAccessibleName(QCoreApplication::translate("Dashboard", "New Session"));
    new_session_btn->setFont(ui_font(12));
    new_session_btn->setCursor(Qt::PointingHandCursor);
    connect(new_session_btn, &QPushButton::clicked, this, &DashboardPanel::new_session_clicked);
    buttons->addWidget(new_session_btn, 0);
    grid_->addWidget(button_row, 5, 0, 1, DASH_COLUMNS);
}

void DashboardPanel::add_settings_button() {
    auto* dash_settings_btn =
        new EmojiButton(QCoreApplication::translate("Dashboard", "⚙️ Settings"), this);
    dash_settings_btn->setObjectName(QStringLiteral("dash_settings_btn"));
    dash_settings_btn->setAccessibleName(QCoreApplication::translate("Dashboard", "Settings"));
    dash_settings_btn->setCursor(Qt::PointingHandCursor);
    connect(dash_settings_btn, &QPushButton::clicked, this, &DashboardPanel::settings_clicked);
    // While the two optional rows are hidden this is the last visible row, hence the panel-edge
    // padding at the bottom.
    grid_->addWidget(padded_widget(dash_settings_btn, {SIDE, 0, SIDE, from_panel_edge(16)}, this),
                     6, 0, 1, DASH_COLUMNS);
}

void DashboardPanel::add_top_up_notice() {
    top_up_ = new TopUpNotice(this);
    connect(top_up_, &TopUpNotice::add_clicked, this, &DashboardPanel::top_up_add_clicked);
    connect(top_up_, &TopUpNotice::not_now_clicked, this, &DashboardPanel::top_up_not_now_clicked);
    top_up_slot_ = padded_widget(top_up_, {SIDE, 0, SIDE, from_panel_edge(14)}, this);
    top_up_slot_->setObjectName(QStringLiteral("top_up_slot"));
    // Unlike the alert's slot, this one stays in the grid for good: a Qt layout gives a hidden
    // widget no room, so hide() and show() are enough.
    grid_->addWidget(top_up_slot_, TOP_UP_ROW, 0, 1, DASH_COLUMNS);
    top_up_slot_->hide();
}

void DashboardPanel::set_stat(const StatBoxRow& box, const QString& value) {
    // at() throws std::out_of_range for a title that add_stat_box() did not register, so a box has
    // to be listed in STAT_BOXES before it can be set.
    stat_boxes_.at(std::string(box.title))->set_figure(value);
}

// Meter, boxes and summary line all draw on the one Usage value read at the start, so they agree
// with each other within an update.
void DashboardPanel::update_figures() {
    const Settings& settings = settings_;
    const Usage figures = usage(settings);
    meter_->set_percent(figures.percent);

    const auto calibration = _calibrated(settings);
    // A calibration's anchor takes precedence over the allocation from the settings. With an
    // allocation of 100 and an anchor of 120, the Initial Spend box, the amount bought and the
    // input to the starting balance all use 120.
    const double anchor = calibration ? calibration->anchor : settings.spend_allocation();
    const double rate = effective_rate(settings);

    set_stat(INITIAL_SPEND, money(anchor));
    set_stat(LIVE_BALANCE, money(settings.current_balance()));
    set_stat(OVERALL_TOKENS, QString::fromStdString(fmt_tokens(figures.overall_tokens)));
    set_stat(SESSION_AMOUNT, money(figures.used_session));
    set_stat(SESSION_TOKENS, QString::fromStdString(fmt_tokens(figures.session_tokens)));
    set_stat(EFFECTIVE_RATE, QString::asprintf("%.3f/M", rate));

    draw_meter(figures.percent);

    const QDateTime now = local_time(clock_->now());
    // All five values go into a single arg() call, which replaces the markers in one pass; with
    // chained calls, a "%" and digit inside the model's name could be taken for a marker. A
    // translation should keep the "  |  " separators, since the label was created with the same
    // one.
    last_update_label_->setText(
        QCoreApplication::translate(
            "Dashboard", "Last updated: %1  |  session from $%2  |  bought: $%3  |  %4 @ $%5/M")
            .arg(now.toString(QStringLiteral("HH:mm:ss")),
                 QString::asprintf("%.2f", settings.starting_balance(anchor)),
                 QString::asprintf("%.2f", anchor), QString::fromStdString(settings.model()),
                 QString::asprintf("%.3f", rate)));

    meter_->follow_pulse(figures.percent);
}

void DashboardPanel::draw_meter(double percent) {
    meter_->draw(percent);
}

void DashboardPanel::show_refreshing(bool refreshing) {
    // The window's own focusWidget() is used, as it gives an answer even while another window is
    // active.
    QWidget* window = refresh_btn_->window();
    if (refreshing) {
        // Qt passes the focus of a button it disables on to the next control; it comes back
        // when the refresh is over, unless the user has moved it meanwhile.
        refocus_refresh_ = window->focusWidget() == refresh_btn_;
    }
    refresh_btn_->setText(refreshing ? refreshing_text() : refresh_text());
    refresh_btn_->setAccessibleName(refreshing ? refreshing_text() : refresh_name());
    // Disabling comes after the focus check above and before the one below: the first has to see
    // the button still focused, the second has to see where Qt moved the focus.
    refresh_btn_->setEnabled(!refreshing);
    if (refreshing) {
        focus_meanwhile_ = window->focusWidget();
    } else if (refocus_refresh_) {
        // The wish is used up even if the focus is not given back, so that the end of a later
        // refresh cannot act on it.
        refocus_refresh_ = false;
        // If the focus went to New Session and is still there, it returns to the refresh button.
        // If the user has since moved to Settings, the two differ and the focus stays put.
        if (isVisible() && window->focusWidget() == focus_meanwhile_) {
            refresh_btn_->setFocus(Qt::OtherFocusReason);
        }
    }
}

void DashboardPanel::focus_first_control() {
    // Qt gives no focus to a disabled button, so setFocus() would have no effect during a refresh.
    if (refresh_btn_->isEnabled()) {
        refresh_btn_->setFocus(Qt::OtherFocusReason);
    } else {
        // A refresh is in flight: the button takes the focus when it is back in use.
        refocus_refresh_ = true;
        // Records the focus as it is now, so that show_refreshing(false) can tell whether the user
        // moved it after this call.
        focus_meanwhile_ = refresh_btn_->window()->focusWidget();
    }
}

void DashboardPanel::set_alert_message(const QString& title, const QString& text) {
    alert_text_->set_text(title);
    alert_sub_->setText(text);
}

void DashboardPanel::show_alert_banner() {
    // Placing the slot in the grid is what gives it its position; the span covers all the columns
    // the grid has.
    grid_->addWidget(alert_slot_, ALERT_ROW, 0, 1, grid_->columnCount());
    alert_slot_->show();
}

void DashboardPanel::hide_alert_banner() {
    // removeWidget() only ends the layout's control of the slot and leaves it visible, so hide()
    // is needed too. Calling this for a banner that is not shown does nothing, which BudgetAlert
    // relies on when it hides the banner at readings below the threshold.
    grid_->removeWidget(alert_slot_);
    alert_slot_->hide();
}

void DashboardPanel::show_top_up(double rise) {
    // The question gets its amount before the row becomes visible, so an earlier amount is never
    // on screen.
    top_up_->ask(money(rise));
    top_up_slot_->show();
}

void DashboardPanel::hide_top_up() {
    top_up_slot_->hide();
}

QWidget* DashboardPanel::live_balance_box() const {
    // The box stays owned by the panel; callers must not delete it or keep the pointer longer than
    // the panel lives.
    return stat_boxes_.at(std::string(LIVE_BALANCE.title));
}

void DashboardPanel::cancel_timers() {
    // The panel arms no timers of its own, so cancelling the meter's is all there is to do; those
    // of the budget alert are cancelled separately.
    meter_->cancel_timers();
}

}  // namespace quillmere
