#pragma once

#include "support/layout_faults.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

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

// Starts a window with an account set up, on the dashboard, whose refreshes answer only when
// bring_balance() lets them; the start-up refresh is the first of them.
inline Quillmere& open_account_dashboard(WindowFixture& fixture, const SettingsMap& stored) {
    SettingsMap settings = stored;
    settings["username"] = "ada";
    settings["token"] = "sk-test-token";
    settings["session_started"] = true;
    fixture.write_settings_file(settings.dump());
    fixture.service->hold_calls();
    Quillmere& window = fixture.start();
    if (!fixture.service->wait_for_held()) {
        qFatal("the start-up refresh did not reach the service");
    }
    return window;
}

// A refresh answers with `balance` and the drain applies it, 100 ms later; the refresh button
// asks for one when none is out.
inline void bring_balance(WindowFixture& fixture, Quillmere& window, double balance) {
    QTest::mouseClick(find<QPushButton>(window, "refresh_btn"), Qt::LeftButton);
    fixture.service->set_balance({true, "Valid", balance, "USD"});
    if (!fixture.service->complete_call()) {
        qFatal("no refresh reached the service");
    }
    fixture.finish_refreshes();
}

// What is wrong with how the dashboard is laid out in the window (see layout_faults): its
// labels, its buttons and the meter.
inline QStringList dashboard_layout_faults(Quillmere& window) {
    QWidget* dash = find<QFrame>(window, "dash");
    QList<QWidget*> widgets;
    for (QLabel* label : dash->findChildren<QLabel*>()) {
        widgets << label;
    }
    for (QAbstractButton* button : dash->findChildren<QAbstractButton*>()) {
        widgets << button;
    }
    widgets << find(window, "meter_canvas");
    return layout_faults(window, widgets);
}

}  // namespace quillmere::testing
