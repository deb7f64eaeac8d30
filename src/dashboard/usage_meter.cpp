/*
 * Draws a percent as a bar of muted zones with a bright fill over them, and blinks a border around
 * it when usage is high. draw() rebuilds the canvas's whole list of shapes; a resize or a first
 * showing calls it again with the percent from set_percent(), which draw() itself does not store.
 * The border runs on a timer slot of its own and rereads the settings at each step, so it ends by
 * itself once usage falls below the line.
 */
#include "dashboard/usage_meter.h"

#include "dashboard/meter_canvas.h"
#include "dashboard/meter_colors.h"
#include "dashboard/meter_pulse.h"
#include "model/usage.h"
#include "ui/fonts.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QCoreApplication>

#include <algorithm>

namespace quillmere {
namespace {

constexpr double FALLBACK_WIDTH = 390.0;
constexpr double FALLBACK_HEIGHT = 34.0;
constexpr int REDRAW_DELAY_MS = 60;
constexpr int PULSE_STEP_MS = 700;
constexpr int PULSE_BORDER = 2;

// A canvas squeezed to nothing is drawn at its design size until the resize that follows.
double laid_out_or(int extent, double fallback) {
    return extent <= 1 ? fallback : extent;
}

QFont percent_font() {
    QFont font = ui_font(11, true);
    QStringList families = font.families();
    families.prepend(QStringLiteral("Segoe UI"));
    font.setFamilies(families);
    return font;
}

}  // namespace

UsageMeter::UsageMeter(const Settings& settings, const std::shared_ptr<UiTimers>& timers,
                       QWidget* parent)
    : QObject(parent), settings_(settings), redraw_after_(timers), pulse_after_(timers) {
    canvas_ = new MeterCanvas(parent);
    canvas_->setObjectName(QStringLiteral("meter_canvas"));
    canvas_->setAccessibleName(QCoreApplication::translate("Dashboard", "Usage meter"));
    canvas_->set_background(qstr(ocean::glass));
    canvas_->setFixedHeight(34);
    canvas_->set_highlight(0, qstr(ocean::glass_border));
    connect(canvas_, &MeterCanvas::resized, this, [this] { on_resize(); });
    connect(canvas_, &MeterCanvas::shown, this, [this] { on_shown(); });
}

void UsageMeter::cancel_timers() {
    pulse_after_.cancel();
    redraw_after_.cancel();
}

void UsageMeter::pill(double x0, double x1, const std::string& color, const std::string& outline) {
    const double h = laid_out_or(canvas_->height(), FALLBACK_HEIGHT);
    const double r = h / 2.0;
    const QString fill = QString::fromStdString(color);
    const QString edge = QString::fromStdString(outline);
    // A span no wider than the bar is high has no room for two round ends and becomes one ellipse.
    // At height 34, a span from 0 to 390 gets circles at 0..34 and 356..390 and a rectangle at
    // 17..373.
    if (x1 - x0 <= h) {
        canvas_->add_ellipse(QRectF(QPointF(x0, 0), QPointF(x1, h)), fill, edge);
        return;
    }
    canvas_->add_ellipse(QRectF(QPointF(x0, 0), QPointF(x0 + h, h)), fill, edge);
    // No outline here: its upright sides would show as lines across the pill.
    canvas_->add_rectangle(QRectF(QPointF(x0 + r, 0), QPointF(x1 - r, h)), fill);
    canvas_->add_ellipse(QRectF(QPointF(x1 - h, 0), QPointF(x1, h)), fill, edge);
}

void UsageMeter::draw(double percent) {
    canvas_->clear();
    const double w = laid_out_or(canvas_->width(), FALLBACK_WIDTH);
    const double h = laid_out_or(canvas_->height(), FALLBACK_HEIGHT);
    // Only the length is capped: 120 percent fills the whole bar, while the text still reads
    // "120.0%". At a width of 390, 50 percent gives 195.
    const double fx = w * std::min(1.0, percent / 100.0);

    pill(0, w, std::string(ocean::bg), std::string(ocean::glass_border));

    double lower = 0.0;
    for (const Zone& zone : ZONES) {
        // Each zone starts where the one before it ended, so ZONES must stand in rising order of
        // upper_bound.
        pill(w * lower / 100.0, w * zone.upper_bound / 100.0, mute(zone.color));
        lower = zone.upper_bound;
    }

    for (std::size_t i = 0; i + 1 < ZONES.size(); ++i) {
        const double x = w * ZONES[i].upper_bound / 100.0;
        canvas_->add_line(QLineF(x, 2, x, h - 2), qstr(ocean::bg), 2);
    }

    if (fx > 0) {
        const std::string color(ZONES[static_cast<std::size_t>(zone_index(percent))].color);
        pill(0, fx, color);
        // Too short a fill leaves no room for the highlight between the rounded ends.
        if (fx > 8) {
            canvas_->add_line(QLineF(3, 3, fx - 3, 3), QString::fromStdString(lighten(color)), 1);
        }
    }

    const QString text = QString::asprintf("%.1f%%", percent);
    canvas_->add_text(QPointF(w / 2.0, h / 2.0), text, QStringLiteral("white"), percent_font());
    canvas_->setAccessibleDescription(text);
    canvas_->set_reading(percent);
}

void UsageMeter::on_resize() {
    // The percent is read when the timer fires, so one set during the delay is the one drawn.
    redraw_after_.arm(REDRAW_DELAY_MS, [this] { draw(last_percent_); });
}

void UsageMeter::on_shown() {
    // A drawing made before the canvas was first laid out (the start-up update runs before the
    // window is on screen) has the width of no layout; the first frame gets one at the real
    // width instead of waiting for the redraw after the resize.
    if (!canvas_->shapes().empty()) {
        draw(last_percent_);
    }
}

void UsageMeter::follow_pulse(double percent) {
    if (percent >= PULSE_FROM_PERCENT) {
        start_pulse();
    } else {
        stop_pulse();
    }
}

void UsageMeter::start_pulse() {
    // A step is already waiting. Starting over at each update would turn the border red again out
    // of its rhythm.
    if (pulse_after_.pending()) {
        return;
    }
    pulse_border(true);
}

void UsageMeter::pulse_border(bool on) {
    // Decided by the settings, not by the percent follow_pulse() was given. Hiding the border
    // keeps its colour.
    if (usage(settings_).percent < PULSE_FROM_PERCENT) {
        canvas_->set_highlight(0, canvas_->highlight_color());
        pulse_after_.cancel();
        return;
    }
    canvas_->set_highlight(PULSE_BORDER, qstr(on ? ocean::alert_red : ocean::glass_border));
    // Red and the plain border colour take turns, so a full cycle lasts 1400 ms. The waiting step
    // is also what tells start_pulse() that the pulse runs.
    pulse_after_.arm(PULSE_STEP_MS, [this, on] { pulse_border(!on); });
}

void UsageMeter::stop_pulse() {
    pulse_after_.cancel();
    canvas_->set_highlight(0, canvas_->highlight_color());
}

}  // namespace quillmere
