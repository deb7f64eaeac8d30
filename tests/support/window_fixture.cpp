#include "support/window_fixture.h"

#include "settings/settings_store.h"

#include <fstream>
#include <sstream>

namespace quillmere::testing {

WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::write_settings_file(const std::string& text) {
    std::ofstream out(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE,
                      std::ios::binary);
    out << text;
}

std::string WindowFixture::read_settings_file() const {
    std::ifstream in(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE,
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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
