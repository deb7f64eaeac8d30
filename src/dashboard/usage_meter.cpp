#include "app/quillmere.h"

#include "dashboard/meter_canvas.h"
#include "dashboard/meter_colors.h"
#include "dashboard/meter_pulse.h"
#include "model/usage.h"
#include "ui/fonts.h"
#include "ui/ocean.h"
#include "ui/widget_style.h"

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

void Quillmere::_pill(double x0, double x1, const std::string& color, const std::string& outline) {
    const double h = laid_out_or(meter_canvas->height(), FALLBACK_HEIGHT);
    const double r = h / 2.0;
    const QString fill = QString::fromStdString(color);
    const QString edge = QString::fromStdString(outline);
    if (x1 - x0 <= h) {
        meter_canvas->add_ellipse(QRectF(QPointF(x0, 0), QPointF(x1, h)), fill, edge);
        return;
    }
    meter_canvas->add_ellipse(QRectF(QPointF(x0, 0), QPointF(x0 + h, h)), fill, edge);
    meter_canvas->add_rectangle(QRectF(QPointF(x0 + r, 0), QPointF(x1 - r, h)), fill);
    meter_canvas->add_ellipse(QRectF(QPointF(x1 - h, 0), QPointF(x1, h)), fill, edge);
}

void Quillmere::draw_meter(double percent) {
    meter_canvas->clear();
    const double w = laid_out_or(meter_canvas->width(), FALLBACK_WIDTH);
    const double h = laid_out_or(meter_canvas->height(), FALLBACK_HEIGHT);
    const double fx = w * std::min(1.0, percent / 100.0);

    _pill(0, w, std::string(ocean::bg), std::string(ocean::glass_border));

    double lower = 0.0;
    for (const Zone& zone : ZONES) {
        _pill(w * lower / 100.0, w * zone.upper_bound / 100.0, mute(zone.color));
        lower = zone.upper_bound;
    }

    for (std::size_t i = 0; i + 1 < ZONES.size(); ++i) {
        const double x = w * ZONES[i].upper_bound / 100.0;
        meter_canvas->add_line(QLineF(x, 2, x, h - 2), qstr(ocean::bg), 2);
    }

    if (fx > 0) {
        const std::string color(ZONES[static_cast<std::size_t>(zone_index(percent))].color);
        _pill(0, fx, color);
        // Too short a fill leaves no room for the highlight between the rounded ends.
        if (fx > 8) {
            meter_canvas->add_line(QLineF(3, 3, fx - 3, 3), QString::fromStdString(lighten(color)),
                                   1);
        }
    }

    const QString text = QString::asprintf("%.1f%%", percent);
    meter_canvas->add_text(QPointF(w / 2.0, h / 2.0), text, QStringLiteral("white"),
                           percent_font());
    meter_canvas->setAccessibleDescription(text);
}

void Quillmere::_on_meter_resize() {
    _redraw_after.arm(REDRAW_DELAY_MS, [this] { draw_meter(_last_percent); });
}

void Quillmere::_on_meter_shown() {
    // A drawing made before the canvas was first laid out (the start-up update runs before the
    // window is on screen) has the width of no layout; the first frame gets one at the real
    // width instead of waiting for the redraw after the resize.
    if (!meter_canvas->shapes().empty()) {
        draw_meter(_last_percent);
    }
}

void Quillmere::_start_pulse() {
    if (_pulse_after.pending()) {
        return;
    }
    _pulse_border(true);
}

void Quillmere::_pulse_border(bool on) {
    if (usage(settings).percent < PULSE_FROM_PERCENT) {
        meter_canvas->set_highlight(0, meter_canvas->highlight_color());
        _pulse_after.cancel();
        return;
    }
    meter_canvas->set_highlight(PULSE_BORDER, qstr(on ? ocean::alert_red : ocean::glass_border));
    _pulse_after.arm(PULSE_STEP_MS, [this, on] { _pulse_border(!on); });
}

void Quillmere::_stop_pulse() {
    _pulse_after.cancel();
    meter_canvas->set_highlight(0, meter_canvas->highlight_color());
}

}  // namespace quillmere
