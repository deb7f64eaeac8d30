#pragma once

#include "settings/settings_map.h"
#include "support/window_fixture.h"

#include <string>

namespace quillmere::testing {

// A configured settings file: 20.0 bought, 12.5 left, the session from 15.0, the Hermes watchdog
// on; `changes` replace or add keys.
inline SettingsMap configured_settings(const SettingsMap& changes = SettingsMap::object()) {
    SettingsMap settings = {{"username", "ada"},
                            {"token", "sk-test-token"},
                            {"spend_allocation", 20.0},
                            {"current_balance", 12.5},
                            {"starting_balance", 15.0},
                            {"session_started", true},
                            {"hermes_url", "http://127.0.0.1:9119"}};
    settings.update(changes);
    return settings;
}

// The settings file as it is on disk now.
inline SettingsMap saved_settings(const WindowFixture& fixture) {
    return SettingsMap::parse(fixture.read_settings_file());
}

// Starts a configured window whose start-up refresh brings back the stored balance, and lets
// that refresh be applied: the window is then idle, with the periodic refresh armed.
inline Quillmere& start_idle(WindowFixture& fixture,
                             const SettingsMap& changes = SettingsMap::object()) {
    const SettingsMap settings = configured_settings(changes);
    fixture.write_settings_file(settings.dump());
    fixture.service->set_balance({true, "Valid", _num(settings, "current_balance", 0.0), "USD"});
    Quillmere& window = fixture.start();
    fixture.finish_refreshes();
    return window;
}

}  // namespace quillmere::testing
