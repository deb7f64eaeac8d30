/*
 * Drives a window through refreshes with chosen balances and Hermes states and checks when the
 * session baseline moves, the balance from which spending is counted. A test puts its answers on
 * the fixture's service, lets the refreshes finish and then compares the settings in memory, the
 * saved file and the labels. The baseline moves here when Hermes goes down or loses its last
 * session, when a wait for a first good balance ends, or when the new session button is clicked.
 * Settings files and start-up answers have to be in place before start(), because the window
 * refreshes on its own when it has credentials.
 */
#include "dashboard/meter_canvas.h"
#include "dashboard/stat_box_rows.h"
#include "refresh/refresh_test_settings.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/emoji_text.h"

#include <QLabel>
#include <QtTest>

#include <vector>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

const std::string NETWORK_ERROR = "Network error - check your internet connection";

QString session_used(const Quillmere& window) {
    return stat_value(window, SESSION_AMOUNT)->text();
}

QString session_tokens(const Quillmere& window) {
    return stat_value(window, SESSION_TOKENS)->text();
}

// The fallback of -1.0 is a value that no test expects, so a missing entry fails the comparison
// instead of passing for a real balance.
double baseline(Quillmere& window) {
    return _num(WindowProbe(window).settings(), "starting_balance", -1.0);
}

// One refresh from the button that brings back `balance` (ok false when `failed`) and the
// given Hermes state, applied in full.
void refresh_with(WindowFixture& fixture, double balance, HermesStatus hermes,
                  bool failed = false) {
    // With failed set, balance is ignored: the result carries only the error text.
    fixture.service->set_balance(failed ? BalanceResult{false, NETWORK_ERROR}
                                        : BalanceResult{true, "Valid", balance, "USD"});
    fixture.service->set_hermes(hermes);
    fixture.window().refresh_balance(false);
    fixture.finish_refreshes();
}

}  // namespace

class TestSessionTracking : public QObject {
    Q_OBJECT
  private slots:
    // The state before comes from a first result (none when before_sessions is -1, as at
    // start-up); the second result decides. The session ran from 25.0 and 20.0 is stored.
    void hermes_rules_data() {
        QTest::addColumn<bool>("before_up");
        QTest::addColumn<int>("before_sessions");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("now_up");
        QTest::addColumn<int>("now_sessions");
        QTest::addColumn<double>("expected_baseline");

        // Going down ends the session whether or not any sessions were running, so this row and
        // the next both move the baseline to the new balance, 18.0.
        QTest::newRow("up with sessions, then down") << true << 2 << true << false << 0 << 18.0;
        QTest::newRow("up without sessions, then down") << true << 0 << true << false << 0 << 18.0;
        // A failed result brings no balance of its own, so the reset takes the last known one,
        // 20.0.
        QTest::newRow("up, then down with a failed result")
            << true << 3 << false << false << 0 << 20.0;
        QTest::newRow("last session ended") << true << 3 << true << true << 0 << 18.0;
        QTest::newRow("last session ended, failed result")
            << true << 1 << false << true << 0 << 20.0;
        // Zero sessions count as an end only if there were some before; from 0 to 0 the baseline
        // stays at 25.0.
        QTest::newRow("still no session") << true << 0 << true << true << 0 << 25.0;
        // With no earlier result there is nothing to compare with, so zero sessions must not be
        // taken for a session that just ended.
        QTest::newRow("first result of the run, no session")
            << false << -1 << true << true << 0 << 25.0;
        QTest::newRow("came up without sessions") << false << 0 << true << true << 0 << 25.0;
        QTest::newRow("came up with sessions") << false << 0 << true << true << 3 << 25.0;
        // One of two sessions ended, but not the last, so the baseline stays.
        QTest::newRow("fewer sessions") << true << 2 << true << true << 1 << 25.0;
        QTest::newRow("still down") << false << 0 << true << false << 0 << 25.0;
    }
    void hermes_rules() {
        QFETCH(bool, before_up);
        QFETCH(int, before_sessions);
        QFETCH(bool, ok);
        QFETCH(bool, now_up);
        QFETCH(int, now_sessions);
        QFETCH(double, expected_baseline);
        WindowFixture fixture;
        fixture.write_settings_file(
            configured_settings({{"current_balance", 20.0}, {"starting_balance", 25.0}}).dump());
        const bool first_of_run = before_sessions < 0;
        const BalanceResult deciding =
            ok ? BalanceResult{true, "Valid", 18.0, "USD"} : BalanceResult{false, NETWORK_ERROR};
        // For the first result of a run the deciding answers must be set before start(), whose own
        // refresh is then the one under test. In the other rows start-up brings the state before,
        // with the same 20.0 that is stored, and refresh_with brings the deciding result later.
        fixture.service->set_balance(first_of_run ? deciding
                                                  : BalanceResult{true, "Valid", 20.0, "USD"});
        fixture.service->set_hermes(first_of_run ? HermesStatus{now_up, now_sessions}
                                                 : HermesStatus{before_up, before_sessions});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        if (!first_of_run) {
            // The first result must leave the baseline alone, or a move seen at the end could not
            // be put down to the second one.
            QCOMPARE(baseline(window), 25.0);
            refresh_with(fixture, 18.0, {now_up, now_sessions}, !ok);
        }
        WindowProbe probe(window);

        QCOMPARE(baseline(window), expected_baseline);
        QCOMPARE(probe._hermes_up(), now_up);
        QCOMPARE(probe._hermes_sessions(), static_cast<long long>(now_sessions));
        QCOMPARE(probe.settings()["hermes_sessions"].get<long long>(),
                 static_cast<long long>(now_sessions));
        // After a reset the baseline equals the latest known balance, 18.0 or, after a failure,
        // 20.0, so nothing is used yet. The new baseline must also be in the file already, without
        // waiting for the window to close.
        if (expected_baseline != 25.0) {
            QCOMPARE(_num(saved_settings(fixture), "starting_balance", -1.0), expected_baseline);
            QCOMPARE(session_used(window), QStringLiteral("$0.00"));
        }
    }

    void hermes_sequence_resets_twice() {
        WindowFixture fixture;
        Quillmere& window =
            start_idle(fixture, {{"current_balance", 21.0}, {"starting_balance", 25.0}});
        // The change from 2 sessions to 0 resets to 19.0, and Hermes going down resets to 16.0.
        // The steps that repeat a state, and the one where a session begins at 17.0, leave the
        // baseline as it was.
        const std::vector<std::pair<HermesStatus, double>> steps = {
            {{true, 2}, 20.0}, {{true, 0}, 19.0},  {{true, 0}, 18.0},
            {{true, 1}, 17.0}, {{false, 0}, 16.0}, {{false, 0}, 15.0}};
        std::vector<double> baselines;
        for (const auto& [hermes, balance] : steps) {
            refresh_with(fixture, balance, hermes);
            baselines.push_back(baseline(window));
        }
        // The start-up result saw Hermes down, so the first step is no change either.
        QCOMPARE(baselines, (std::vector<double>{25.0, 19.0, 19.0, 19.0, 16.0, 16.0}));
    }

    void hermes_count_is_saved_with_the_next_save() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // A failed result saves nothing, but the count is kept in the settings.
        refresh_with(fixture, 0.0, {true, 2}, true);
        QCOMPARE(WindowProbe(window).settings()["hermes_sessions"].get<long long>(), 2LL);
        QCOMPARE(saved_settings(fixture)["hermes_sessions"].get<long long>(), 0LL);

        // Closing the window saves the settings held in memory, which brings the count of 2 into
        // the file.
        window.close();
        QCOMPARE(saved_settings(fixture)["hermes_sessions"].get<long long>(), 2LL);
    }

    void first_good_balance_becomes_the_baseline() {
        WindowFixture fixture;
        // With session_started false the stored baseline of 20.0 is only provisional: the window
        // waits for a good balance to replace it.
        fixture.write_settings_file(
            configured_settings(
                {{"current_balance", 20.0}, {"starting_balance", 20.0}, {"session_started", false}})
                .dump());
        // The start-up refresh has to fail here, since a good balance would end the wait before
        // the first check.
        fixture.service->set_balance({false, NETWORK_ERROR});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        QVERIFY(WindowProbe(window)._needs_baseline());

        refresh_with(fixture, 0.0, {});  // "Valid" with nothing left: no baseline either
        QVERIFY(WindowProbe(window)._needs_baseline());
        QCOMPARE(baseline(window), 20.0);
        QCOMPARE(saved_settings(fixture)["session_started"], SettingsMap(false));

        // The first balance above zero ends the wait: 12.5 replaces the provisional 20.0 and is
        // saved together with session_started, so that a later start does not wait again.
        refresh_with(fixture, 12.5, {});
        QVERIFY(!WindowProbe(window)._needs_baseline());
        QCOMPARE(baseline(window), 12.5);
        const SettingsMap saved = saved_settings(fixture);
        QCOMPARE(_num(saved, "starting_balance", -1.0), 12.5);
        QCOMPARE(_num(saved, "current_balance", -1.0), 12.5);
        QCOMPARE(saved["session_started"], SettingsMap(true));
        QCOMPARE(session_used(window), QStringLiteral("$0.00"));
        QCOMPARE(session_tokens(window), QStringLiteral("0"));

        // Taken once: later balances count against it.
        refresh_with(fixture, 12.0, {});
        QCOMPARE(baseline(window), 12.5);
        QCOMPARE(session_used(window), QStringLiteral("$0.50"));
    }

    void hermes_reset_ends_the_wait_for_a_baseline() {
        WindowFixture fixture;
        fixture.write_settings_file(
            configured_settings(
                {{"current_balance", 20.0}, {"starting_balance", 20.0}, {"session_started", false}})
                .dump());
        fixture.service->set_balance({false, NETWORK_ERROR});
        fixture.service->set_hermes({true, 2});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        QVERIFY(WindowProbe(window)._needs_baseline());

        refresh_with(fixture, 0.0, {false, 0}, true);  // Hermes went away: reset from 20.0
        QVERIFY(!WindowProbe(window)._needs_baseline());
        QCOMPARE(saved_settings(fixture)["session_started"], SettingsMap(true));

        // The reset has already settled the baseline, so this first good balance must not replace
        // it as it would during a wait. It counts as spending instead: 20.0 - 12.5 gives $7.50.
        refresh_with(fixture, 12.5, {});
        QCOMPARE(baseline(window), 20.0);
        QCOMPARE(session_used(window), QStringLiteral("$7.50"));
    }

    void reset_within_a_result_takes_its_balance() {
        WindowFixture fixture;
        fixture.service->set_hermes({true, 3});
        Quillmere& window = start_idle(fixture);
        // The same result ends the session and brings 12.0. The baseline must be that new balance,
        // not the one known before it, or the label would show the difference as already used.
        refresh_with(fixture, 12.0, {false, 0});
        QCOMPARE(baseline(window), 12.0);
        QCOMPARE(session_used(window), QStringLiteral("$0.00"));
    }

    void new_session_starts_at_the_stored_balance_data() {
        // The stored balance is kept as JSON text, so that a row can also hold something that is
        // not a number.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("a balance") << QByteArray("12.5") << 12.5;
        // A balance that cannot be read and one below zero both start the session at 0.0.
        QTest::newRow("not a number") << QByteArray(R"("n/a")") << 0.0;
        QTest::newRow("below zero") << QByteArray("-3.0") << 0.0;
    }
    void new_session_starts_at_the_stored_balance() {
        QFETCH(QByteArray, stored);
        QFETCH(double, expected);
        WindowFixture fixture;
        // No credentials: nothing refreshes underneath.
        fixture.write_settings_file(SettingsMap{
            {"spend_allocation", 20.0},
            {"current_balance", SettingsMap::parse(stored)},
            {"starting_balance", 15.0}}.dump());
        Quillmere& window = fixture.start();
        window.show_dashboard();
        // Taken before the click and compared after it: a new session changes the session figures,
        // but not the meter or the status.
        const QString percent = find<MeterCanvas>(window, "meter_canvas")->accessibleDescription();
        const QString status = find<QLabel>(window, "status_text")->text();

        QTest::mouseClick(find<EmojiButton>(window, "new_session_btn"), Qt::LeftButton);

        QCOMPARE(baseline(window), expected);
        QCOMPARE(WindowProbe(window).settings()["session_started"], SettingsMap(true));
        QVERIFY(!WindowProbe(window)._needs_baseline());
        const SettingsMap saved = saved_settings(fixture);
        QCOMPARE(_num(saved, "starting_balance", -1.0), expected);
        QCOMPARE(saved["session_started"], SettingsMap(true));
        QCOMPARE(session_used(window), QStringLiteral("$0.00"));
        QCOMPARE(session_tokens(window), QStringLiteral("0"));
        // The label shows two decimals, so 12.5 has to appear as "session from $12.50".
        QVERIFY(find<QLabel>(window, "last_update_label")
                    ->text()
                    .contains(QString::asprintf("session from $%.2f", expected)));
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->accessibleDescription(), percent);
        QCOMPARE(find<QLabel>(window, "status_text")->text(), status);
        QVERIFY(fixture.boxes->boxes.empty());
    }

    void new_session_while_a_refresh_is_in_flight() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // Calls must be held before the refresh starts, and the wait below makes sure that the
        // worker has reached its call, so the click really falls in the middle of a refresh.
        fixture.service->hold_calls();
        window.refresh_balance(false);
        QVERIFY(fixture.service->wait_for_held());

        QTest::mouseClick(find<EmojiButton>(window, "new_session_btn"), Qt::LeftButton);
        QCOMPARE(baseline(window), 12.5);
        // Set while the call is held, so the refresh begun before the click ends with 12.1. That
        // result must count against the new baseline, not replace it: 12.5 - 12.1 gives $0.40.
        fixture.service->set_balance({true, "Valid", 12.1, "USD"});
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();

        QCOMPARE(session_used(window), QStringLiteral("$0.40"));
        QCOMPARE(baseline(window), 12.5);
    }

    void restart_keeps_the_session_baseline() {
        WindowFixture first;
        // In the first run 12.5 becomes the baseline and the balance then falls to 12.0, so $0.50
        // is used when the window closes.
        first.write_settings_file(
            configured_settings(
                {{"current_balance", 20.0}, {"starting_balance", 20.0}, {"session_started", false}})
                .dump());
        first.service->set_balance({true, "Valid", 12.5, "USD"});
        first.service->set_hermes({true, 3});
        first.start();
        first.finish_refreshes();
        refresh_with(first, 12.0, {true, 3});
        first.window().close();

        WindowFixture second;
        second.write_settings_file(first.read_settings_file());
        // The token is handed over through the credential store, apart from the settings file;
        // without it the second window would have no credentials to refresh with.
        second.credentials->token = first.credentials->token;
        // Holding the start-up call lets the checks below see what the window restored from the
        // file before any result arrives.
        second.service->hold_calls();
        Quillmere& window = second.start();
        QVERIFY(second.service->wait_for_held());
        QCOMPARE(second.service->tokens(), std::vector<std::string>{"sk-test-token"});
        QVERIFY(!WindowProbe(window)._needs_baseline());
        // The file says 3 sessions, but the window starts with -1, meaning that no result has been
        // seen in this run.
        QCOMPARE(WindowProbe(window)._hermes_sessions(), -1LL);
        QCOMPARE(session_used(window), QStringLiteral("$0.50"));

        // Hermes is still up, now without sessions: the count from the file plays no part.
        second.service->set_balance({true, "Valid", 11.5, "USD"});
        second.service->set_hermes({true, 0});
        QVERIFY(second.service->complete_call());
        second.finish_refreshes();
        // Had the saved count of 3 been compared with the 0 reported now, the session would have
        // been reset to 11.5 with $0.00 used. The baseline holds instead, and 12.5 - 11.5 gives
        // $1.00.
        QCOMPARE(baseline(window), 12.5);
        QCOMPARE(session_used(window), QStringLiteral("$1.00"));
    }
};

QTEST_MAIN(TestSessionTracking)
#include "test_session_tracking.moc"
