// The UI thread's two busiest operations, on a configured window over the test doubles
// (offscreen): applying one refresh result (the queue drain taking it from the queue and
// `apply_result` writing the figures, the header and the saved balance, whose file the writer's
// thread writes; then the widgets it changed repainted, the meter included), and one rate preview
// (the settings panel's `update_rate_note`). Prints microseconds per call, medians over many calls.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_window_calls [CALLS]

#include "settings_view/form_entry.h"
#include "settings_view/settings_panel.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace quillmere;
using namespace quillmere::testing;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double us_since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 500;

    WindowFixture fixture;
    fixture.write_settings_file(
        R"({"username": "bench", "token": "sk-bench", "spend_allocation": 50.0,)"
        R"( "current_balance": 40.0, "starting_balance": 45.0, "session_started": true,)"
        R"( "alert_threshold": 95})");
    Quillmere& window = fixture.start();
    fixture.finish_refreshes();
    QApplication::processEvents();

    // A balance that falls by a cent at each call changes what the window shows and what the
    // settings file holds, as spending does; a steady balance, as most refreshes find it, changes
    // neither. It never rises, which would ask about a top-up, and it stays in one meter zone.
    std::vector<double> apply;
    std::vector<double> apply_and_paint;
    std::vector<double> apply_steady;
    for (int call = 0; call < 2 * calls; ++call) {
        const bool steady = call >= calls;
        const double balance = 37.0 - 0.01 * (std::min(call, calls) % 1000);
        fixture.service->set_balance(BalanceResult{true, "Valid", balance, "USD"});
        window.refresh_balance(true);
        if (!fixture.workers->join_all_for(std::chrono::seconds(10))) {
            std::fprintf(stderr, "a refresh worker did not end\n");
            return 1;
        }
        const Clock::time_point start = Clock::now();
        WindowProbe(window).drain();
        (steady ? apply_steady : apply).push_back(us_since(start));
        if (!steady) {
            // What the event loop does next: repaint what the result changed.
            QApplication::processEvents();
            apply_and_paint.push_back(us_since(start));
        }
        // The settings file is written on a thread of its own; each call starts with it idle, as
        // 30 s apart it would be.
        fixture.wait_for_writes();
    }

    // A configured start builds the form at its first use.
    SettingsPanel* panel = &window.settings_panel();
    auto* share = window.findChild<FormEntry*>(QStringLiteral("output_share_entry"));
    if (share == nullptr) {
        std::fprintf(stderr, "no output share entry\n");
        return 1;
    }
    std::vector<double> preview;
    for (int call = 0; call < calls * 4; ++call) {
        share->setText(call % 2 ? QStringLiteral("70") : QStringLiteral("35"));
        const Clock::time_point start = Clock::now();
        panel->update_rate_note();
        preview.push_back(us_since(start));
    }

    std::printf("apply_us=%.1f apply_paint_us=%.1f apply_steady_us=%.1f rate_preview_us=%.2f\n",
                median(apply), median(apply_and_paint), median(apply_steady), median(preview));
    return 0;
}
