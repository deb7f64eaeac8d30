#pragma once

#include "support/window_fixture.h"

namespace quillmere::testing {

// Starts a window without credentials, so that no refresh runs, lays the given settings over the
// loaded ones and goes to the dashboard, the way the Back button would.
inline Quillmere& open_dashboard(WindowFixture& fixture, const SettingsMap& overrides = {}) {
    Quillmere& window = fixture.start();
    if (overrides.is_object()) {
        for (const auto& [key, value] : overrides.items()) {
            window.settings[key] = value;
        }
    }
    window.show_dashboard();
    return window;
}

}  // namespace quillmere::testing
