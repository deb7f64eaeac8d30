/*
 * Builds a window over the fixture's test doubles and steps its background work so a test can
 * check the outcome. start() copies the shared pointers into the seams, so test and window work on
 * the same objects; a double replaced afterwards does not reach a window already built. Refreshes
 * run on workers and are applied by the fake timers, while saves go through the shared writer,
 * which the settings readers wait for first.
 */
#include "support/window_fixture.h"

#include "files/ordered_file_writer.h"
#include "settings/settings_store.h"
#include "support/companion_probe.h"
#include "support/file_text.h"
#include "support/window_probe.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <chrono>

namespace quillmere::testing {

WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() {
    // As at the end of the program: the window goes first, then the workers are let go.
    window_.reset();
    service->abort_transfers();
    // Before the folder goes.
    wait_for_writes();
}

void WindowFixture::finish_refreshes() {
    if (!workers->join_all_for(std::chrono::seconds(10))) {
        qFatal("a refresh worker did not end; is a call still held?");
    }
    timers->advance(100);
}

void WindowFixture::refresh_with(const BalanceResult& result) {
    // The answer must be in place before the refresh starts, since a worker may ask for it at
    // once.
    service->set_balance(result);
    window().refresh_balance(true);
    finish_refreshes();
}

void WindowFixture::refresh_to(double balance, const char* currency) {
    refresh_with({true, "Valid", balance, currency});
}

// Needs start() first, as window() dereferences the pointer that start() fills.
void WindowFixture::settle_companion() {
    CompanionProbe(WindowProbe(window()).companion()).wait_for_history();
    QCoreApplication::processEvents();
}

void WindowFixture::write_settings_file(const std::string& text) {
    // Written directly, not through the writer, so the text is on disk when this returns.
    write_file(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE, text);
}

void WindowFixture::wait_for_writes() const {
    // Before the first start() there is no writer unless the test gave one, and so nothing to wait
    // for.
    if (writer) {
        writer->wait_until_written();
    }
}

std::string WindowFixture::read_settings_file() const {
    wait_for_writes();
    return read_file(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE);
}

bool WindowFixture::settings_file_exists() const {
    wait_for_writes();
    return std::filesystem::exists(std::filesystem::path(dir.path().toStdString()) / SETTINGS_FILE);
}

Quillmere& WindowFixture::start() {
    WindowSeams seams;
    seams.timers = timers;
    seams.boxes = boxes;
    seams.clock = clock;
    seams.browser = browser;
    seams.service = service;
    // A writer already present is kept, so wait_for_writes() also covers saves queued through it
    // earlier.
    if (!writer) {
        writer = std::make_shared<OrderedFileWriter>();
    }
    seams.store = std::make_shared<SettingsStore>(dir.path().toStdString(), credentials, writer);
    seams.store->keep_in_place_copies_in(copies.path().toStdString());
    seams.workers = workers;
    seams.notifier = notifier;
    seams.tray = tray;
    seams.opacity = opacity;
    window_ = std::make_unique<Quillmere>(std::move(seams));
    window_->show();
    return *window_;
}

}  // namespace quillmere::testing
