#pragma once

#include "settings/settings.h"

#include <QFrame>
#include <QPointer>

#include <map>
#include <memory>
#include <string>

class QGridLayout;
class QLabel;
class QPushButton;

namespace quillmere {

class EmojiButton;
class EmojiLabel;
class StatBox;
class TopUpNotice;
class UiTimers;
class UsageMeter;
class WallClock;
struct StatBoxRow;

// The dashboard view: the six stat boxes, the usage meter and its legend, the budget alert's
// banner, the summary line and the buttons. It draws from the settings it is given.
class DashboardPanel : public QFrame {
    Q_OBJECT
  public:
    // `settings` must outlive the panel.
    DashboardPanel(const Settings& settings, const std::shared_ptr<UiTimers>& timers,
                   std::shared_ptr<WallClock> clock, QWidget* parent = nullptr);
    ~DashboardPanel() override;

    // Recomputes every figure from the settings and redraws the meter and the summary line.
    void update_figures();
    void draw_meter(double percent);
    // The refresh button shows a refresh in flight, and takes no click meanwhile.
    void show_refreshing(bool refreshing);
    // The panel came on screen: the refresh button takes the focus.
    void focus_first_control();

    void set_alert_message(const QString& title, const QString& text);
    void show_alert_banner();
    void hide_alert_banner();

    // The row under the buttons asks whether a rise of the balance by `rise` is a top-up.
    void show_top_up(double rise);
    void hide_top_up();

    // The Live Balance box, which the tray companion gives the forecast.
    QWidget* live_balance_box() const;
    UsageMeter& meter() const { return *meter_; }
    void cancel_timers();

  signals:
    void refresh_clicked();
    void new_session_clicked();
    void settings_clicked();
    void dismiss_clicked();
    void top_up_add_clicked();
    void top_up_not_now_clicked();

  private:
    // The construction steps, in building order.
    void build_grid();
    void add_stat_boxes();
    void add_stat_box(const StatBoxRow& row);
    void add_meter(const std::shared_ptr<UiTimers>& timers);
    void add_meter_legend();
    void build_alert_banner();
    QPushButton* new_dismiss_button(QWidget* parent);
    void add_summary_line();
    void add_button_row();
    void add_settings_button();
    void add_top_up_notice();

    void set_stat(const StatBoxRow& box, const QString& value);

    const Settings& settings_;
    std::shared_ptr<WallClock> clock_;
    // By title as built.
    std::map<std::string, StatBox*> stat_boxes_;
    QGridLayout* grid_ = nullptr;
    UsageMeter* meter_ = nullptr;
    QWidget* alert_slot_ = nullptr;  // row 7 of the grid: the banner with its padding
    EmojiLabel* alert_text_ = nullptr;
    QLabel* alert_sub_ = nullptr;
    QLabel* last_update_label_ = nullptr;
    EmojiButton* refresh_btn_ = nullptr;
    TopUpNotice* top_up_ = nullptr;
    QWidget* top_up_slot_ = nullptr;  // row 8: the notice with its padding
    // The refresh button had the focus, or was to get it, when a refresh took it out of use;
    // focus_meanwhile_ is where the focus went.
    bool refocus_refresh_ = false;
    QPointer<QWidget> focus_meanwhile_;
};

}  // namespace quillmere
