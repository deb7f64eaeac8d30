#pragma once

#include "support/window_fixture.h"
#include "support/window_probe.h"

namespace quillmere::testing {

// Starts a window from a settings file with the given keys and no credentials, so that no
// refresh runs, and goes to the dashboard, the way the Back button would.
inline Quillmere& open_dashboard(WindowFixture& fixture, const SettingsMap& stored = {}) {
    if (stored.is_object()) {
        fixture.write_settings_file(stored.dump());
    }
    Quillmere& window = fixture.start();
    window.show_dashboard();
    return window;
}

}  // namespace quillmere::testing
