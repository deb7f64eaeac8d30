/*
 * Tests how the dashboard turns the percent of purchased credit used into a usage warning: the
 * status text, the banner, its flashing dot and the way back after a dismissal. Each test builds
 * its own window fixture, stores or brings in a balance out of 100 bought, lets the window
 * evaluate it, and reads the result from the widgets and from the probe. Time is moved by hand
 * through the fixture's timers, so delays are checked to the millisecond. A refresh is also driven
 * in steps: the service's answer is set first, then the call is completed, then the refresh is
 * finished.
 */
#include "support/dashboard_window.h"
#include "support/layout_faults.h"
#include "ui/emoji_text.h"
#include "ui/widget_style.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <map>

namespace quillmere {

using namespace testing;

namespace {

// 100 bought, so the balance left gives the percent used directly.
SettingsMap hundred_bought(double balance, const nlohmann::json& threshold = 80) {
    // With the default threshold a balance of 20 just reaches the alert, since 100 - 20 = 80
    // percent used. The threshold is a JSON value rather than a number so that a test can store a
    // string or a fraction in its place.
    return {{"spend_allocation", 100},
            {"starting_balance", 100},
            {"current_balance", balance},
            {"alert_threshold", threshold}};
}

// The most height a row of stat boxes has beyond what its tallest box needs.
int spare_height_of_stat_rows(const Quillmere& window) {
    std::map<int, int> spare_by_row;  // by the row's top edge
    for (const QFrame* box : window.findChildren<QFrame*>(QStringLiteral("stat_box"))) {
        const int top = rect_in(window, *box).top();
        // The boxes need a height that depends on their width: heightForWidth gives -1 for a
        // widget without one, which would add a pixel of false spare height.
        const int spare = box->height() - box->heightForWidth(box->width());
        const auto [row, added] = spare_by_row.try_emplace(top, spare);
        if (!added) {
            // The tallest box of a row has the least to spare, so the minimum stands for the row.
            // Two boxes 80 high that need 80 and 60 have 0 and 20 to spare, and the row counts as
            // 0.
            row->second = std::min(row->second, spare);
        }
    }
    // Starting from 0 means that a squeezed row, whose spare height is negative, and a window
    // without stat boxes both give 0. A result of 0 therefore proves nothing about squeezing,
    // which the caller has to check separately.
    int least = 0;
    for (const auto& [top, spare] : spare_by_row) {
        least = std::max(least, spare);
    }
    return least;
}

// A window whose header shows `status`, reached the way the program gets there, with `balance`
// of 100 left.
Quillmere& open_with_status(WindowFixture& fixture, const QString& status, double balance) {
    if (status == QStringLiteral("Inactive")) {
        // A save whose token the service refuses.
        Quillmere& window = open_dashboard(fixture, hundred_bought(balance));
        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        QTest::keyClicks(find<QLineEdit>(window, "user_entry"), QStringLiteral("ada"));
        QTest::keyClicks(find<QLineEdit>(window, "token_entry"), QStringLiteral("sk-refused"));
        QTest::keyClicks(find<QLineEdit>(window, "budget_entry"), QStringLiteral("100"));
        // The refusal must be in place before the click on save: no call is completed by hand in
        // this branch, and the caller expects the status as soon as the window is returned.
        fixture.service->set_balance({false, "Authentication failed"});
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        return window;
    }
    Quillmere& window = open_account_dashboard(fixture, hundred_bought(balance));
    if (status == QStringLiteral("Offline")) {
        // The start-up refresh fails.
        fixture.service->set_balance({false, "Network error - check your internet connection"});
        // QVERIFY returns without a value when it fails, so it cannot be used in a function that
        // returns a reference. Stopping the run here keeps a test from going on with a header that
        // never became "Offline".
        if (!fixture.service->complete_call()) {
            qFatal("the start-up refresh did not reach the service");
        }
        fixture.finish_refreshes();
    }
    // Otherwise the start-up evaluation has set Active or Warning.
    return window;
}

// True when the slot is an item of the dashboard's own grid and the frame is really on screen.
// Both are asked because a hidden frame could keep its place in the grid; indexOf gives -1 for a
// widget that is not there.
bool banner_in_layout(const Quillmere& window) {
    return static_cast<QGridLayout*>(find<QFrame>(window, "dash")->layout())
                   ->indexOf(find<QWidget>(window, "alert_slot")) >= 0 &&
           find<QFrame>(window, "alert_frame")->isVisible();
}

}  // namespace

// Qt Test runs each private slot as a test and takes the slot of the same name ending in _data as
// its table of rows, so the two names must be changed together.
class TestBudgetAlert : public QObject {
    Q_OBJECT
  private slots:
    void threshold_decides_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("threshold");  // JSON
        QTest::addColumn<bool>("alert");
        QTest::newRow("79.9 % under 80") << 20.1 << "80" << false;
        // Reaching the threshold is enough to alert. Together with the row above, 79.9 against
        // 80.0, this pins the comparison as "at or above".
        QTest::newRow("80 % at 80") << 20.0 << "80" << true;
        QTest::newRow("100 % over 80") << 0.0 << "80" << true;
        // The percent is compared unrounded: 99.5 rounded to 100 would raise the alert here.
        QTest::newRow("99.5 % under 100") << 0.5 << "100" << false;
        QTest::newRow("100 % at 100") << 0.0 << "100" << true;
        QTest::newRow("0 % at 0") << 100.0 << "0" << true;
        // 80.5 percent is used. Against 80.9 there would be no alert; against 80, with the
        // fraction dropped, there is.
        QTest::newRow("threshold's fraction dropped") << 19.5 << "80.9" << true;
        QTest::newRow("unreadable threshold counts as 80, under") << 20.1 << R"("soon")" << false;
        QTest::newRow("unreadable threshold counts as 80, at") << 20.0 << R"("soon")" << true;
    }
    void threshold_decides() {
        QFETCH(double, balance);
        QFETCH(QString, threshold);
        QFETCH(bool, alert);

        WindowFixture fixture;
        Quillmere& window = open_dashboard(
            fixture, hundred_bought(balance, nlohmann::json::parse(threshold.toStdString())));

        // Nothing has been dismissed, so the alert state, the shown flag and the layout must
        // agree. After a dismissal they part: the alert stays active while the banner is gone.
        QCOMPARE(WindowProbe(window).alert_active(), alert);
        QCOMPARE(WindowProbe(window)._alert_shown(), alert);
        QCOMPARE(banner_in_layout(window), alert);
        QCOMPARE(find<QLabel>(window, "status_text")->text(), alert ? "Warning" : "Active");
        QCOMPARE(text_color(find<QLabel>(window, "status_text")), alert ? "#ff4d4d" : "#00ff88");
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), alert ? "🔴" : "");
    }

    void banner_shows_the_wording_for_the_percent() {
        WindowFixture fixture;
        // The lower threshold is needed for a banner at all: 25 left is 75 percent used, which the
        // usual 80 would let pass.
        Quillmere& window = open_dashboard(fixture, hundred_bought(25.0, 60));
        QCOMPARE(find<EmojiLabel>(window, "alert_text")->plain_text(),
                 QStringLiteral("⚠️ Approaching limit"));
        QCOMPARE(find<QLabel>(window, "alert_sub")->text(),
                 QStringLiteral("You have used 75.0% of your purchased amount (ORANGE zone)."));
    }

    void status_after_an_evaluation_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("color");
        QTest::newRow("Offline stays under the threshold") << "Offline" << 50.0 << "Offline"
                                                           << "#ff4d4d";
        QTest::newRow("Inactive becomes Active") << "Inactive" << 50.0 << "Active"
                                                 << "#00ff88";
        QTest::newRow("Warning becomes Active") << "Warning" << 50.0 << "Active"
                                                << "#00ff88";
        QTest::newRow("Offline gives way to Warning") << "Offline" << 10.0 << "Warning"
                                                      << "#ff4d4d";
    }
    void status_after_an_evaluation() {
        QFETCH(QString, before);
        QFETCH(double, balance);
        QFETCH(QString, after);
        QFETCH(QString, color);
        WindowFixture fixture;
        // A warning needs usage over the threshold; a refresh brings the row's balance after it.
        const bool warning = before == QStringLiteral("Warning");
        // Opening at 10 left means 90 percent used, so the start-up evaluation gives "Warning".
        // Opening at the row's own balance of 50 would give "Active" and leave no warning to
        // clear.
        Quillmere& window = open_with_status(fixture, before, warning ? 10.0 : balance);
        QCOMPARE(find<QLabel>(window, "status_text")->text(), before);
        if (warning) {
            bring_balance(fixture, window, balance);
        }
        window.check_alert();
        QCOMPARE(find<QLabel>(window, "status_text")->text(), after);
        // "Offline" and "Warning" share the same red, so the color cannot tell them apart and the
        // text is compared as well.
        QCOMPARE(text_color(find<QLabel>(window, "status_text")), color);
    }

    void dot_flashes_while_the_banner_shows() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, hundred_bought(20));
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), QStringLiteral("🔴"));
        QCOMPARE(fixture.timers->delay_of(*WindowProbe(window)._flash_after()),
                 std::optional<int>(900));
        fixture.timers->advance(900);
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), QString());
        fixture.timers->advance(900);
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), QStringLiteral("🔴"));

        // A later evaluation updates the texts but neither re-places the banner nor restarts
        // the dot.
        fixture.timers->advance(200);
        const auto step = *WindowProbe(window)._flash_after();
        bring_balance(fixture, window, 5);  // 100 ms
        window.check_alert();
        QCOMPARE(find<EmojiLabel>(window, "alert_text")->plain_text(),
                 QStringLiteral("⚠️ High Usage Warning"));
        QCOMPARE(*WindowProbe(window)._flash_after(), step);
        // The step had 900 ms to run; 200 ms were advanced and the refresh took 100, which leaves
        // 600. A restarted flash would show more time left, or another timer.
        QCOMPARE(fixture.timers->remaining_ms(step), std::optional<std::int64_t>(600));

        // Usage back under the threshold clears everything.
        bring_balance(fixture, window, 50);
        window.check_alert();
        QVERIFY(!banner_in_layout(window));
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), QString());
        QVERIFY(!WindowProbe(window)._flash_after());
        // Asks the timers about the old step itself, since the window could forget its handle
        // while the step stayed due and lit the dot again.
        QVERIFY(!fixture.timers->is_pending(step));
    }

    void dismissed_banner_returns_only_after_60_seconds() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, hundred_bought(20));
        const QSize size = window.size();

        QTest::mouseClick(find<QPushButton>(window, "dismiss_btn"), Qt::LeftButton);
        QVERIFY(!banner_in_layout(window));
        QVERIFY(!WindowProbe(window)._alert_shown());
        QVERIFY(WindowProbe(window).alert_active());
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Warning"));
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), QString());
        QVERIFY(!WindowProbe(window)._flash_after());
        // Taking the banner away must not shrink or otherwise resize the window.
        QCOMPARE(window.size(), size);
        QCOMPARE(fixture.timers->remaining_ms(*WindowProbe(window)._recheck_after()),
                 std::optional<std::int64_t>(60000));

        // A refresh 30 s later: texts follow, the banner stays away, the re-check moves.
        fixture.timers->advance(29900);
        bring_balance(fixture, window, 10);  // 100 ms
        window.check_alert();
        QVERIFY(!banner_in_layout(window));
        QCOMPARE(find<EmojiLabel>(window, "alert_text")->plain_text(),
                 QStringLiteral("⚠️ High Usage Warning"));
        // It is now 30 s after the dismissal, so the first re-check had 30 s left. The full 60000
        // shows that the evaluation replaced it, which puts it at 90 s.
        QCOMPARE(fixture.timers->remaining_ms(*WindowProbe(window)._recheck_after()),
                 std::optional<std::int64_t>(60000));

        // Exactly 60 s after the dismissal is not yet more than 60 s.
        fixture.timers->advance(30000);
        window.check_alert();
        QVERIFY(!banner_in_layout(window));

        // This makes 70 s since the dismissal, before the moved re-check is due, so it is the
        // evaluation below that brings the banner back.
        fixture.timers->advance(10000);
        window.check_alert();
        QVERIFY(banner_in_layout(window));
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), QStringLiteral("🔴"));
        QVERIFY(WindowProbe(window)._flash_after());
    }

    void recheck_brings_the_banner_back_by_itself() {
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture, hundred_bought(20));
        window.dismiss_alert();

        fixture.timers->advance(59999);
        QVERIFY(!banner_in_layout(window));
        // The re-check shows the banner at exactly 60 s, the moment at which a plain check_alert
        // still holds it back.
        fixture.timers->advance(1);
        QVERIFY(banner_in_layout(window));
        QVERIFY(WindowProbe(window)._alert_shown());
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), QStringLiteral("🔴"));
        QVERIFY(!WindowProbe(window)._recheck_after());
    }

    void recheck_finds_usage_fallen_meanwhile() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, hundred_bought(20));
        window.dismiss_alert();

        fixture.timers->advance(9900);
        bring_balance(fixture, window, 50);  // 100 ms
        window.check_alert();
        QVERIFY(!WindowProbe(window).alert_active());
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Active"));
        // The re-check outlives the fall in usage, so it will still run at 60 s and has to cope
        // with an alert that is no longer active.
        QVERIFY(WindowProbe(window)._recheck_after());

        // A refresh fails: the header says "Offline".
        QTest::mouseClick(find<QPushButton>(window, "refresh_btn"), Qt::LeftButton);
        fixture.service->set_balance({false, "Network error - check your internet connection"});
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();
        // With the 10 s already passed this reaches the re-check at 60 s. It must clear itself
        // without a banner and without turning "Offline" into "Active".
        fixture.timers->advance(50000);
        QVERIFY(!WindowProbe(window)._recheck_after());
        QVERIFY(!banner_in_layout(window));
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Offline"));
    }

    void banner_makes_the_window_tall_enough() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, hundred_bought(50));
        // The size is set while half the amount is used and no banner shows, so a later change of
        // size comes from the banner's arrival.
        window.resize(600, 520);
        bring_balance(fixture, window, 20);
        window.check_alert();

        QVERIFY(banner_in_layout(window));
        // Back to the design width, and tall enough that nothing is squeezed...
        QCOMPARE(window.width(), 460);
        const QStringList faults = dashboard_layout_faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // ...but no taller: the stretching stat rows get no spare height.
        QCOMPARE(spare_height_of_stat_rows(window), 0);
    }

    void banner_leaves_a_tall_enough_window_alone() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, hundred_bought(50));
        window.resize(600, 760);
        bring_balance(fixture, window, 20);
        window.check_alert();
        QVERIFY(banner_in_layout(window));
        // The width stays at 600 too: the return to the design width belongs to the case where the
        // window has to grow.
        QCOMPARE(window.size(), QSize(600, 760));
    }
};

}  // namespace quillmere

// The macro stands outside the namespace, hence the qualified name. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(quillmere::TestBudgetAlert)
#include "test_budget_alert.moc"
