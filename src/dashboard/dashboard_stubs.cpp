// Temporary empty definitions so that the window links while the dashboard is written.
#include "app/quillmere.h"

namespace quillmere {

// The body is empty, so a call returns at once and changes nothing; the same holds for each
// definition below. Parameters are left unnamed because no body reads them, which also avoids
// unused-parameter warnings. The signatures must match the class declaration exactly to compile.
void Quillmere::build_dashboard() {}
void Quillmere::_stat_box(QWidget*, int, int, const std::string&, const std::string&,
                          const std::string&) {}
void Quillmere::update_dashboard_ui() {}
void Quillmere::draw_meter(double) {}
void Quillmere::_pill(double, double, const std::string&, const std::string&) {}
void Quillmere::_on_meter_resize() {}
void Quillmere::_start_pulse() {}
void Quillmere::_stop_pulse() {}
void Quillmere::_pulse_border(bool) {}
void Quillmere::check_alert() {}
void Quillmere::dismiss_alert() {}
void Quillmere::_schedule_recheck() {}
void Quillmere::_fit_window() {}
void Quillmere::_start_flash() {}
void Quillmere::_stop_flash() {}
void Quillmere::_flash_dot(bool) {}

}  // namespace quillmere
