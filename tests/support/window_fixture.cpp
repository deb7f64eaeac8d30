#include "support/window_fixture.h"

#include "settings/settings_store.h"
#include "support/file_text.h"

namespace quillmere::testing {

WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::write_settings_file(const std::string& text) {
    write_file(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE, text);
}

std::string WindowFixture::read_settings_file() const {
    return read_file(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE);
}

bool WindowFixture::settings_file_exists() const {
    return std::filesystem::exists(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE);
}

Quillmere& WindowFixture::start() {
    WindowSeams seams;
    seams.timers = timers;
    seams.boxes = boxes;
    seams.clock = clock;
    seams.browser = browser;
    seams.service = service;
    seams.store = std::make_shared<SettingsStore>(dir.path().toStdString(), credentials);
    window_ = std::make_unique<Quillmere>(std::move(seams));
    window_->show();
    return *window_;
}

}  // namespace quillmere::testing
