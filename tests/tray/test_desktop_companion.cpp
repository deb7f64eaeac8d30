#include "history/history_window.h"
#include "history/spend_history.h"
#include "refresh/refresh_test_settings.h"
#include "support/file_text.h"
#include "support/window_probe.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace quillmere {

using namespace testing;

namespace {

// 20 bought; the start-up refresh brings back 12.5 (37.5 % used, under the threshold of 80).
void refresh_to(WindowFixture& fixture, double balance) {
    fixture.service->set_balance({true, "Valid", balance, "USD"});
    fixture.window().refresh_balance(true);
    fixture.finish_refreshes();
}

QWidget* live_balance_box(Quillmere& window) {
    for (QFrame* box : window.findChildren<QFrame*>(QStringLiteral("stat_box"))) {
        if (box->accessibleName() == QStringLiteral("Live Balance")) {
            return box;
        }
    }
    return nullptr;
}

QMenu* tray_menu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("tray_menu")) {
            return static_cast<QMenu*>(widget);
        }
    }
    return nullptr;
}

void trigger(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
}

std::filesystem::path history_file(const WindowFixture& fixture) {
    return std::filesystem::path(fixture.dir.path().toStdString()) / HISTORY_FILE;
}

}  // namespace

class TestDesktopCompanion : public QObject {
    Q_OBJECT
  private slots:
    void threshold_crossing_is_told_once() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QVERIFY(fixture.notifier->sent.empty());

        refresh_to(fixture, 3.0);  // 85 %
        QCOMPARE(fixture.notifier->sent.size(), std::size_t{1});
        QCOMPARE(fixture.notifier->sent[0].first, QStringLiteral("⚠️ Approaching limit"));
        QCOMPARE(fixture.notifier->sent[0].second,
                 QStringLiteral("You have used 85.0% of your purchased amount (RED zone)."));

        refresh_to(fixture, 2.9);
        window.dismiss_alert();
        fixture.clock->advance_ms(61000);
        refresh_to(fixture, 2.8);  // more than 60 s after the dismissal: the banner is back
        QVERIFY(WindowProbe(window)._alert_shown());
        QCOMPARE(fixture.notifier->sent.size(), std::size_t{1});

        refresh_to(fixture, 10.0);  // back under the line
        refresh_to(fixture, 1.0);   // and over it again: 95 %
        QCOMPARE(fixture.notifier->sent.size(), std::size_t{2});
        QCOMPARE(fixture.notifier->sent[1].first, QStringLiteral("⚠️ High Usage Warning"));
    }

    void empty_balance_is_told_once() {
        WindowFixture fixture;
        start_idle(fixture, {{"alert_threshold", "100"}});
        refresh_to(fixture, 0.0);
        refresh_to(fixture, 0.0);
        QCOMPARE(fixture.notifier->sent.size(), std::size_t{1});
        QCOMPARE(fixture.notifier->sent[0].first, QStringLiteral("🚨 BUDGET EXCEEDED"));
        QCOMPARE(fixture.notifier->sent[0].second,
                 QStringLiteral("You have used your entire purchased amount."));
    }

    void results_feed_history_and_forecast() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QWidget* box = live_balance_box(window);
        QVERIFY(box != nullptr);
        QCOMPARE(box->toolTip(), QStringLiteral("not enough data yet"));

        fixture.clock->advance_ms(30 * 60 * 1000);
        refresh_to(fixture, 12.0);
        fixture.clock->advance_ms(30 * 60 * 1000);
        refresh_to(fixture, 11.5);
        QCOMPARE(box->toolTip(), QStringLiteral("≈ 11 h 30 min left at $1.00/h"));

        // A result with nothing left is not a reading of the history.
        refresh_to(fixture, 0.0);
        QCOMPARE(read_file(history_file(fixture)), std::string("time,balance,currency\n"
                                                               "2026-12-15T12:00:00Z,12.5,USD\n"
                                                               "2026-12-15T12:30:00Z,12,USD\n"
                                                               "2026-12-15T13:00:00Z,11.5,USD\n"));
        // The settings file keeps its keys: the history lives in a file of its own.
        QVERIFY(!saved_settings(fixture).contains("history"));
    }

    void forecast_starts_from_the_history_file() {
        WindowFixture fixture;
        write_file(history_file(fixture),
                   "time,balance,currency\n"
                   "2026-12-15T10:00:00Z,14.5,USD\n"
                   "2026-12-15T11:00:00Z,13.5,USD\n");
        fixture.write_settings_file(configured_settings().dump());
        fixture.service->set_balance({false, "Network error - check your internet connection"});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();

        // No result yet: hovering reads the file.
        QWidget* box = live_balance_box(window);
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &hover);
        QCOMPARE(box->toolTip(), QStringLiteral("≈ 13 h 30 min left at $1.00/h"));

        refresh_to(fixture, 12.5);  // at 12:00
        QCOMPARE(box->toolTip(), QStringLiteral("≈ 12 h 30 min left at $1.00/h"));
    }

    void double_click_on_live_balance_opens_history() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QTest::mouseDClick(live_balance_box(window), Qt::LeftButton);
        auto* history = window.findChild<HistoryWindow*>(QStringLiteral("history_window"));
        QVERIFY(history != nullptr);
        QVERIFY(history->isVisible());
        QCOMPARE(history->days(), 7);
        QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("history_month")),
                          Qt::LeftButton);
        QCOMPARE(history->days(), 30);
    }

    void tray_menu_runs_the_window_actions() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QMenu* menu = tray_menu();
        QVERIFY(menu != nullptr);

        fixture.service->hold_calls();
        trigger(menu, QStringLiteral("Refresh now"));
        QVERIFY(fixture.service->wait_for_held());
        QVERIFY(WindowProbe(window).refreshing());
        fixture.service->set_balance({false, "Network error - check your internet connection"});
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();
        // The same refresh as the button: a failure opens the error box.
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});

        trigger(menu, QStringLiteral("Open DeepSeek usage page"));
        QCOMPARE(fixture.browser->opened.back(),
                 QStringLiteral("https://platform.deepseek.com/usage"));

        trigger(menu, QStringLiteral("History"));
        QVERIFY(window.findChild<HistoryWindow*>(QStringLiteral("history_window"))->isVisible());

        trigger(menu, QStringLiteral("Quit"));
        QVERIFY(!window.isVisible());
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestDesktopCompanion)
#include "test_desktop_companion.moc"
