/*
 * Drives a whole window through balance refreshes and checks what each outcome does to the header,
 * the stored settings, the message boxes and the next periodic refresh. A request starts a worker
 * that asks the fixture's service; the result waits until a drain on the window's timers applies
 * it, which also arms the next refresh if the dashboard is showing. A test therefore sets the
 * service's answer first, triggers the refresh by button, view change or advancing the fixture's
 * timers, and calls finish_refreshes() before it checks. Where the order of events matters, the
 * service's calls are held and let go by hand.
 */
#include "dashboard/stat_box_rows.h"
#include "history/spend_history.h"
#include "refresh/refresh_test_settings.h"
#include "support/companion_probe.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/emoji_text.h"
#include "ui/widget_style.h"

#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>
#include <system_error>
#include <utility>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

const QString NETWORK_ERROR = QStringLiteral("Network error - check your internet connection");
const QString REFRESH_TEXT = QStringLiteral("🔄 Refresh Live Balance");

EmojiButton* refresh_button(const Quillmere& window) {
    return find<EmojiButton>(window, "refresh_btn");
}

QString status_of(const Quillmere& window) {
    return find<QLabel>(window, "status_text")->text();
}

QString live_balance(const Quillmere& window) {
    return stat_value(window, LIVE_BALANCE)->text();
}

// Workers whose threads can stop being had, as when the process is out of them.
class ThreadlessRefreshWorkers : public RefreshWorkers {
  public:
    // Throws on the caller's thread and before the job is handed on, so the job never runs and the
    // window has to make up the failed result without a worker.
    void start(std::function<void()> job) override {
        if (no_threads) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        RefreshWorkers::start(std::move(job));
    }

    // Stays false through start-up, so that the first refresh works and the window reaches its
    // idle state; a test sets it afterwards.
    bool no_threads = false;
};

// Milliseconds on the fixture's timers until the periodic refresh, or -1 both when the window
// holds no handle and when the timers no longer know the one it holds. A check against 30'000 thus
// fails in either case.
std::int64_t auto_refresh_due_in(WindowFixture& fixture) {
    const auto handle = WindowProbe(fixture.window())._auto_after();
    return handle ? fixture.timers->remaining_ms(*handle).value_or(-1) : -1;
}

}  // namespace

class TestRefreshCycle : public QObject {
    Q_OBJECT
  private slots:
    void configured_start_runs_one_silent_refresh() {
        WindowFixture fixture;
        fixture.write_settings_file(configured_settings().dump());
        // The window starts this refresh by itself, so calls must be held before start(); later,
        // the worker could be through before the "Refreshing..." state is looked at.
        fixture.service->hold_calls();
        Quillmere& window = fixture.start();

        QVERIFY(fixture.service->wait_for_held());
        QVERIFY(WindowProbe(window).refreshing());
        QCOMPARE(refresh_button(window)->text(), QStringLiteral("Refreshing..."));
        QVERIFY(!refresh_button(window)->isEnabled());
        QCOMPARE(fixture.service->tokens(), std::vector<std::string>{"sk-test-token"});

        // A token that stopped working: the header says so, no box opens.
        fixture.service->set_balance({false, "Invalid or expired API key"});
        // The held call gives the answer set while it was waiting, not the one in force when it
        // began.
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();

        QCOMPARE(status_of(window), QStringLiteral("Offline"));
        QVERIFY(fixture.boxes->boxes.empty());
        QVERIFY(!WindowProbe(window).refreshing());
        QCOMPARE(refresh_button(window)->text(), REFRESH_TEXT);
        QVERIFY(refresh_button(window)->isEnabled());
        // Still one call after the failure: it is not retried at once. The same refresh also asked
        // Hermes, once, at the configured address.
        QCOMPARE(fixture.service->tokens().size(), std::size_t{1});
        QCOMPARE(fixture.service->urls(), std::vector<std::string>{"http://127.0.0.1:9119"});
    }

    void unconfigured_start_never_refreshes() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        // Without a configuration each way of asking has to be ignored: the direct call, going to
        // the dashboard, the button, and time passing. 61 s covers two periods of 30 s, so a timer
        // armed by mistake would have fired.
        window.refresh_balance(false);
        QTest::mouseClick(find<QPushButton>(window, "back_btn"), Qt::LeftButton);
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        fixture.timers->advance(61'000);

        QVERIFY(!WindowProbe(window).refreshing());
        QVERIFY(!WindowProbe(window)._auto_after());
        QCOMPARE(refresh_button(window)->text(), REFRESH_TEXT);
        // A worker started by mistake might not have reached the service yet; only after the join
        // do empty call lists prove that nothing was asked.
        QVERIFY(fixture.workers->join_all_for(std::chrono::seconds(5)));
        QVERIFY(fixture.service->tokens().empty());
        QVERIFY(fixture.service->urls().empty());
    }

    void requests_while_in_flight_are_dropped() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // Held only after start_idle(), whose own refresh has to complete for the window to become
        // idle.
        fixture.service->hold_calls();

        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        QVERIFY(fixture.service->wait_for_held());
        QCOMPARE(refresh_button(window)->text(), QStringLiteral("Refreshing..."));
        QVERIFY(!refresh_button(window)->isEnabled());
        window.refresh_balance(false);
        window.show_dashboard();  // a silent one
        // The periodic refresh falls due meanwhile.
        fixture.timers->advance(30'000);
        // The timer has fired and its handle is gone, while the refresh it asked for was dropped.
        // Nothing is armed now, so the periodic refresh depends on the held result being applied.
        QVERIFY(!WindowProbe(window)._auto_after());

        fixture.service->set_balance({true, "Valid", 11.0, "USD"});
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();

        QCOMPARE(fixture.service->tokens().size(), std::size_t{2});  // start-up and the button
        QCOMPARE(live_balance(window), QStringLiteral("$11.00"));
        QCOMPARE(refresh_button(window)->text(), REFRESH_TEXT);
        // The result of the one in flight armed the next.
        QCOMPARE(auto_refresh_due_in(fixture), 30'000);
    }

    void failed_result_changes_only_the_status_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("no_thread");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused token, button")
            << false << false << false << "Invalid or expired API key";
        QTest::newRow("refused token, silent")
            << true << false << false << "Invalid or expired API key";
        QTest::newRow("server error, button") << false << false << false << "API error: HTTP 500";
        QTest::newRow("network down, button") << false << false << false << NETWORK_ERROR;
        QTest::newRow("network down, silent") << true << false << false << NETWORK_ERROR;
        // An exception from the service and a thread that cannot be started both reach the user as
        // the network message, not as the text of the exception.
        QTest::newRow("worker failure, button") << false << true << false << NETWORK_ERROR;
        QTest::newRow("worker failure, silent") << true << true << false << NETWORK_ERROR;
        QTest::newRow("no thread, button") << false << false << true << NETWORK_ERROR;
        QTest::newRow("no thread, silent") << true << false << true << NETWORK_ERROR;
    }
    // A failed refresh turns the header to a red "Offline" and, unless it was silent, opens one
    // error box. The balance, the verified mark and the settings file stay as they were, and the
    // button and the periodic refresh come back as after a success.
    void failed_result_changes_only_the_status() {
        QFETCH(bool, silent);
        QFETCH(bool, throws);
        QFETCH(bool, no_thread);
        QFETCH(QString, message);
        WindowFixture fixture;
        const auto workers = std::make_shared<ThreadlessRefreshWorkers>();
        // Put in place before the window starts, so that its refreshes go through these workers
        // from the first one on.
        fixture.workers = workers;
        Quillmere& window = start_idle(fixture);
        // Read after the start-up refresh, so whatever that one wrote is already in it and a later
        // difference can only come from the failing refresh.
        const std::string file_before = fixture.read_settings_file();
        fixture.service->set_balance({false, message.toStdString()});
        fixture.service->set_throws(throws);
        workers->no_threads = no_thread;

        if (silent) {
            // Coming back to the dashboard asks for a silent refresh; the button below asks for
            // one that may open a box.
            window.show_settings();
            window.show_dashboard();
        } else {
            QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        }
        fixture.finish_refreshes();

        QCOMPARE(status_of(window), QStringLiteral("Offline"));
        QCOMPARE(text_color(find<QLabel>(window, "status_text")), QStringLiteral("#ff4d4d"));
        if (silent) {
            QVERIFY(fixture.boxes->boxes.empty());
        } else {
            QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
            QCOMPARE(fixture.boxes->boxes[0].kind, QStringLiteral("error"));
            QCOMPARE(fixture.boxes->boxes[0].title, QStringLiteral("Error"));
            QCOMPARE(fixture.boxes->boxes[0].text, message);
        }
        // A refresh that fails does not take back an earlier verification, not even when the token
        // was refused. A failed save does, see good_result_verifies_the_token_again.
        QVERIFY(WindowProbe(window).is_verified());
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(),
                 QStringLiteral("✅ Verified"));
        QCOMPARE(live_balance(window), QStringLiteral("$12.50"));
        QCOMPARE(_num(WindowProbe(window).settings(), "current_balance", 0.0), 12.5);
        QCOMPARE(fixture.read_settings_file(), file_before);
        QVERIFY(!WindowProbe(window).refreshing());
        QVERIFY(refresh_button(window)->isEnabled());
        QCOMPARE(refresh_button(window)->text(), REFRESH_TEXT);
        // Without a thread the service is never asked.
        QCOMPARE(fixture.service->tokens().size(), no_thread ? std::size_t{1} : std::size_t{2});
        // The refreshes go on.
        QCOMPARE(auto_refresh_due_in(fixture), 30'000);
    }

    void balance_not_above_zero_stores_nothing_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("balance");
        QTest::newRow("zero, button") << false << "Valid" << 0.0;
        QTest::newRow("zero, silent") << true << "Valid" << 0.0;
        QTest::newRow("below zero, button") << false << "Valid" << -4.2;
        QTest::newRow("no balance info, button") << false << "Key valid (no balance info)" << 0.0;
        QTest::newRow("balance fetch failed, silent")
            << true << "Key valid (balance fetch failed)" << 0.0;
    }
    // A result can be good and still carry no amount to use. Such a result brings the header back
    // from "Offline", and warns with the service's message unless silent, but its balance and its
    // currency are both left out of the settings and the file.
    void balance_not_above_zero_stores_nothing() {
        QFETCH(bool, silent);
        QFETCH(QString, message);
        QFETCH(double, balance);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // A silent refresh failed: the header says "Offline".
        fixture.service->set_balance({false, NETWORK_ERROR.toStdString()});
        // Starting from "Offline" makes the last check mean something: without it the header would
        // read "Active" whether or not the result had been applied.
        window.show_settings();
        window.show_dashboard();
        fixture.finish_refreshes();
        QCOMPARE(status_of(window), QStringLiteral("Offline"));
        const std::string file_before = fixture.read_settings_file();
        // CNY differs from the USD held so far, so a currency taken over from this result would
        // show in the settings, the label or the file.
        fixture.service->set_balance({true, message.toStdString(), balance, "CNY"});

        if (silent) {
            window.show_settings();
            window.show_dashboard();
        } else {
            QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        }
        fixture.finish_refreshes();

        if (silent) {
            QVERIFY(fixture.boxes->boxes.empty());
        } else {
            QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
            QCOMPARE(fixture.boxes->boxes[0].kind, QStringLiteral("warning"));
            QCOMPARE(fixture.boxes->boxes[0].title, QStringLiteral("Balance"));
            QCOMPARE(fixture.boxes->boxes[0].text, message);
        }
        QCOMPARE(_num(WindowProbe(window).settings(), "current_balance", 0.0), 12.5);
        QCOMPARE(text_setting(WindowProbe(window).settings(), "currency"), std::string("USD"));
        QCOMPARE(find<QLabel>(window, "currency_label")->text(), QStringLiteral("USD"));
        QCOMPARE(fixture.read_settings_file(), file_before);
        QCOMPARE(live_balance(window), QStringLiteral("$12.50"));
        // "Active" and not "Warning", because the stored 12.5 still counts: 7.5 of 20 is 37.5 %
        // used, below the 80 % at which the alert comes.
        QCOMPARE(status_of(window), QStringLiteral("Active"));
    }

    void good_result_verifies_the_token_again() {
        // A failed "Save & Fetch" marked the token unverified while an older refresh was out.
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        fixture.service->hold_calls();
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        QVERIFY(fixture.service->wait_for_held());
        // The refresh's answer is on its way (the drain has not run yet) when a save fails.
        fixture.service->set_balance({true, "Key valid (no balance info)"});
        QVERIFY(fixture.service->complete_call());
        // Waits for the worker without moving the timers, so the result is ready but no drain has
        // applied it.
        QVERIFY(fixture.workers->join_all_for(std::chrono::seconds(10)));
        // The save asks the service itself. With calls still held, its check would wait too and
        // the failure could not show right after the click.
        fixture.service->stop_holding();
        fixture.service->set_balance({false, "Authentication failed"});
        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        QVERIFY(!WindowProbe(window).is_verified());
        QCOMPARE(status_of(window), QStringLiteral("Inactive"));
        // Going back to the dashboard asks for a silent refresh, but the older one counts as in
        // flight until its result is applied, so the new one is dropped. Were it run, it would get
        // "Authentication failed" and end in "Offline".
        QTest::mouseClick(find<QPushButton>(window, "dash_back_btn"), Qt::LeftButton);

        fixture.finish_refreshes();

        QVERIFY(WindowProbe(window).is_verified());
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(),
                 QStringLiteral("✅ Verified"));
        QCOMPARE(status_of(window), QStringLiteral("Active"));
        // A result that brings no balance still arms the next refresh.
        QCOMPARE(auto_refresh_due_in(fixture), 30'000);
    }

    void balance_in_another_currency_is_stored_and_saved_data() {
        QTest::addColumn<bool>("form_opened_before");
        // The settings form is built at its first show: before it, it takes the stored currency.
        QTest::newRow("form built after the result") << false;
        QTest::newRow("form built before the result") << true;
    }

    void balance_in_another_currency_is_stored_and_saved() {
        QFETCH(bool, form_opened_before);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        if (form_opened_before) {
            // Builds the form with the old currency in its label, so the result has to update a
            // label that already exists and not only the setting.
            window.show_settings();
            window.show_dashboard();
            // The return to the dashboard started a silent refresh; until it is applied the button
            // is disabled and the click below would do nothing.
            fixture.finish_refreshes();
        }
        fixture.service->set_balance({true, "Valid", 110.0, "CNY"});
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        fixture.finish_refreshes();

        QCOMPARE(text_setting(WindowProbe(window).settings(), "currency"), std::string("CNY"));
        // Parsed from the file again, since the window's own settings would look right even if
        // nothing had been saved.
        const SettingsMap saved = saved_settings(fixture);
        QCOMPARE(text_setting(saved, "currency"), std::string("CNY"));
        QCOMPARE(_num(saved, "current_balance", 0.0), 110.0);
        QCOMPARE(live_balance(window), QStringLiteral("$110.00"));
        window.show_settings();
        QCOMPARE(find<QLabel>(window, "currency_label")->text(), QStringLiteral("CNY"));
        QVERIFY(fixture.boxes->boxes.empty());
    }

    void offline_gives_way_to_the_warning() {
        WindowFixture fixture;
        // 90 % of 100 used: the alert shows.
        Quillmere& window =
            start_idle(fixture, {{"spend_allocation", 100.0}, {"current_balance", 10.0}});
        QCOMPARE(status_of(window), QStringLiteral("Warning"));

        fixture.service->set_balance({false, NETWORK_ERROR.toStdString()});
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        fixture.finish_refreshes();
        QCOMPARE(status_of(window), QStringLiteral("Offline"));

        // The same balance as at the start: the alert is not crossed anew, yet the header has to
        // go back to "Warning" and not to "Active".
        fixture.service->set_balance({true, "Valid", 10.0, "USD"});
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        fixture.finish_refreshes();
        QCOMPARE(status_of(window), QStringLiteral("Warning"));
        QCOMPARE(text_color(find<QLabel>(window, "status_text")), QStringLiteral("#ff4d4d"));
    }

    void periodic_refresh_comes_30_s_after_each_applied_result() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QCOMPARE(auto_refresh_due_in(fixture), 30'000);
        QCOMPARE(fixture.timers->delay_of(*WindowProbe(window)._auto_after()),
                 std::optional<int>(30'000));

        // The network goes down: the periodic refresh is not silent, and its box holds nothing
        // up, so the next one is armed as the result is applied.
        fixture.service->set_balance({false, NETWORK_ERROR.toStdString()});
        // A held call cannot end within the timer tick that starts it, so its result is applied by
        // finish_refreshes() and exactly 30'000 ms are left at the end.
        fixture.service->hold_calls();
        // One millisecond short of the period nothing has been asked; the next one makes the
        // second call, which pins the delay from both sides.
        fixture.timers->advance(29'999);
        QCOMPARE(fixture.service->tokens().size(), std::size_t{1});
        fixture.timers->advance(1);
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();

        QCOMPARE(fixture.service->tokens().size(), std::size_t{2});
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->boxes[0].text, NETWORK_ERROR);
        // Nobody has answered the box, and still the button is back and the next refresh is armed.
        QCOMPARE(fixture.boxes->unanswered(), std::size_t{1});
        QVERIFY(refresh_button(window)->isEnabled());
        QCOMPARE(refresh_button(window)->text(), REFRESH_TEXT);
        QVERIFY(!WindowProbe(window).refreshing());
        QCOMPARE(auto_refresh_due_in(fixture), 30'000);
    }

    void unanswered_box_stops_no_refresh() {
        WindowFixture fixture;
        fixture.service->set_hermes({true, 2});
        Quillmere& window = start_idle(fixture);
        // The history is read and the tray found, as the event loop would let them.
        CompanionProbe(WindowProbe(window).companion()).wait_for_history();
        QCoreApplication::processEvents();
        const auto history_size = [&] {
            // History is written in the background, so without this wait the size could be that of
            // a file still missing its latest entry.
            fixture.wait_for_writes();
            return QFileInfo(fixture.dir.filePath(QString::fromUtf8(HISTORY_FILE))).size();
        };
        const qint64 history_before = history_size();

        // Nobody is there for the next two minutes: 85 % used, and Hermes gone, which starts a
        // new session; then less and less left. A box that waited for its answer would spend
        // them inside the box.
        bool away = false;
        // Runs once, either while the box is open or from the call at the end. The flag is set
        // before the refreshes because a box opened during them could call this again.
        const auto two_minutes_away = [&] {
            if (away) {
                return;
            }
            away = true;
            fixture.service->set_hermes({false, 0});
            // Four refreshes of 30 s make the two minutes. With 20 bought, 3.0 left is 17 / 20 =
            // 85 % used, which crosses the 80 % at the first of them.
            for (const double balance : {3.0, 2.5, 2.0, 1.0}) {
                fixture.service->set_balance({true, "Valid", balance, "USD"});
                fixture.timers->advance(30'000);
                fixture.finish_refreshes();
            }
        };
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) { two_minutes_away(); };
        fixture.service->set_balance({false, "API error: HTTP 500"});
        fixture.timers->advance(30'000);
        fixture.finish_refreshes();
        two_minutes_away();

        // Every one of them was made and applied in full.
        QCOMPARE(fixture.service->tokens().size(), std::size_t{6});
        QCOMPARE(live_balance(window), QStringLiteral("$1.00"));
        QCOMPARE(status_of(window), QStringLiteral("Warning"));
        QVERIFY(WindowProbe(window)._alert_shown());
        QCOMPARE(_num(saved_settings(fixture), "current_balance", 0.0), 1.0);
        // The session started at 15.0 in the settings file; Hermes going away restarted it at the
        // balance of that same result, 3.0, and the lower balances after it did not move it again.
        QCOMPARE(_num(saved_settings(fixture), "starting_balance", 0.0), 3.0);
        QVERIFY2(fixture.tray->tooltip.contains(QStringLiteral("$1.00 left")),
                 qPrintable(fixture.tray->tooltip));
        // The crossing of 80 %, and the balance going at a pace that leaves less than a day.
        QStringList told;
        for (const auto& [title, text] : fixture.notifier->sent) {
            told.append(title);
        }
        QCOMPARE(told, (QStringList{QStringLiteral("⚠️ Approaching limit"),
                                    QStringLiteral("⏳ About 1 h of balance left")}));
        QVERIFY(history_size() > history_before);
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->boxes[0].kind, QStringLiteral("error"));
        QCOMPARE(fixture.boxes->boxes[0].title, QStringLiteral("Error"));
        QCOMPARE(fixture.boxes->boxes[0].text, QStringLiteral("API error: HTTP 500"));
        QCOMPARE(fixture.boxes->unanswered(), std::size_t{1});
        // A worker may end within the drain tick that started it, or by the next one.
        const auto due_in = auto_refresh_due_in(fixture);
        // The lower bound allows 200 ms of timer time for a result applied early, during the last
        // advance and not after it.
        QVERIFY2(due_in >= 29'800 && due_in <= 30'000, qPrintable(QString::number(due_in)));
    }

    void one_refresh_box_at_a_time() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // The result has to be set before the timers move, as the worker may ask the service while
        // they do. Each call covers a full period, so the refresh armed by the previous result
        // comes due in it.
        const auto periodic_refresh = [&](const BalanceResult& result) {
            fixture.service->set_balance(result);
            fixture.timers->advance(30'000);
            fixture.finish_refreshes();
        };
        periodic_refresh({false, NETWORK_ERROR.toStdString()});
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});

        // While it waits, later failures only change the header; the balance still comes in.
        periodic_refresh({true, "Valid", 11.0, "USD"});
        QCOMPARE(status_of(window), QStringLiteral("Active"));
        periodic_refresh({false, "Invalid or expired API key"});
        QCOMPARE(status_of(window), QStringLiteral("Offline"));
        QCOMPARE(text_color(find<QLabel>(window, "status_text")), QStringLiteral("#ff4d4d"));
        // Error and warning boxes share the one place: this would open a "Balance" box by itself,
        // but the error box is still waiting.
        periodic_refresh({true, "Key valid (balance fetch failed)", 0.0, "USD"});
        QCOMPARE(status_of(window), QStringLiteral("Active"));
        QCOMPARE(live_balance(window), QStringLiteral("$11.00"));
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        // One at start-up and four periodic ones: a waiting box holds back further boxes, not the
        // calls to the service.
        QCOMPARE(fixture.service->tokens().size(), std::size_t{5});

        // Once it has been answered, the next failure opens a box again, and so does the button.
        QVERIFY(fixture.boxes->answer());
        periodic_refresh({true, "Key valid (balance fetch failed)", 0.0, "USD"});
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{2});
        QCOMPARE(fixture.boxes->boxes[1].kind, QStringLiteral("warning"));
        QCOMPARE(fixture.boxes->boxes[1].title, QStringLiteral("Balance"));
        QCOMPARE(fixture.boxes->boxes[1].text, QStringLiteral("Key valid (balance fetch failed)"));
        QVERIFY(fixture.boxes->answer());
        fixture.service->set_balance({false, "Invalid or expired API key"});
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        fixture.finish_refreshes();
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{3});
        QCOMPARE(fixture.boxes->boxes[2].title, QStringLiteral("Error"));
        QCOMPARE(fixture.boxes->boxes[2].text, QStringLiteral("Invalid or expired API key"));
        // Three boxes opened and two answered, so only the last is waiting.
        QCOMPARE(fixture.boxes->unanswered(), std::size_t{1});
    }

    void settings_view_lets_the_pending_refresh_fire_once() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // 10'000 + 19'999 + 1 make up the 30'000 from the start-up result, so opening the settings
        // neither cancels nor restarts the timer already running.
        fixture.timers->advance(10'000);
        window.show_settings();
        fixture.service->set_balance({false, NETWORK_ERROR.toStdString()});

        fixture.timers->advance(19'999);
        QCOMPARE(fixture.service->tokens().size(), std::size_t{1});
        fixture.timers->advance(1);
        fixture.finish_refreshes();
        QCOMPARE(fixture.service->tokens().size(), std::size_t{2});
        // Not silent, over the settings view.
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->boxes[0].title, QStringLiteral("Error"));
        // A result applied while the settings view is showing arms no further refresh; the cycle
        // rests until the dashboard comes back.
        QVERIFY(!WindowProbe(window)._auto_after());

        // Four periods long, so a timer left behind would have made itself known by a call.
        fixture.timers->advance(120'000);
        QCOMPARE(fixture.service->tokens().size(), std::size_t{2});

        fixture.service->set_balance({true, "Valid", 12.5, "USD"});
        // Showing the dashboard refreshes at once, and applying that result starts the cycle
        // again.
        window.show_dashboard();
        fixture.finish_refreshes();
        QCOMPARE(fixture.service->tokens().size(), std::size_t{3});
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});  // that one was silent
        QCOMPARE(auto_refresh_due_in(fixture), 30'000);
    }

    void a_box_of_the_drain_holds_up_no_drain() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // The button's refresh fails; its box waits while the periodic refresh comes, 30 s after
        // that result, and a later drain applies it.
        fixture.timers->advance(10'000);
        bool waited = false;
        QString balance_meanwhile;
        // Records the balance straight after its own refresh, so the check below sees what was
        // applied at that moment and not what a later drain made good.
        const auto periodic_refresh_meanwhile = [&] {
            if (waited) {
                return;
            }
            waited = true;
            fixture.service->set_balance({true, "Valid", 11.0, "USD"});
            fixture.timers->advance(30'000);
            fixture.finish_refreshes();
            balance_meanwhile = live_balance(window);
        };
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) {
            periodic_refresh_meanwhile();
        };
        fixture.service->set_balance({false, NETWORK_ERROR.toStdString()});
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        fixture.finish_refreshes();
        // The start-up timer had 20'000 left when the button was clicked. The full 30'000 shows
        // that the button's result armed the refresh anew.
        QCOMPARE(auto_refresh_due_in(fixture), 30'000);
        periodic_refresh_meanwhile();

        // Start-up, the button and the one periodic refresh.
        QCOMPARE(fixture.service->tokens().size(), std::size_t{3});
        QCOMPARE(balance_meanwhile, QStringLiteral("$11.00"));
        QVERIFY(!WindowProbe(window).refreshing());
        QCOMPARE(live_balance(window), QStringLiteral("$11.00"));
        QCOMPARE(status_of(window), QStringLiteral("Active"));
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->unanswered(), std::size_t{1});
        // The box has not ended the polling: the window still has a drain to come.
        QVERIFY(WindowProbe(window)._poll_after());
    }

    void result_after_closing_is_never_applied() {
        WindowFixture fixture;
        fixture.write_settings_file(configured_settings().dump());
        fixture.service->hold_calls();
        Quillmere& window = fixture.start();
        QVERIFY(fixture.service->wait_for_held());

        window.close();
        // Read after close(), so that anything closing itself writes is not taken for the late
        // result.
        const std::string saved = fixture.read_settings_file();
        fixture.service->set_balance({true, "Valid", 9.0, "USD"});
        QVERIFY(fixture.service->complete_call());
        QVERIFY(fixture.workers->join_all_for(std::chrono::seconds(10)));
        // Time enough for a drain that had survived the closing to pick up the finished result;
        // 9.0 would then replace 12.5.
        fixture.timers->advance(1'000);

        QCOMPARE(_num(saved_settings(fixture), "current_balance", 0.0), 12.5);
        QCOMPARE(fixture.read_settings_file(), saved);
        QCOMPARE(live_balance(window), QStringLiteral("$12.50"));
        QCOMPARE(fixture.timers->pending_count(), std::size_t{0});
    }

    void closing_with_a_refresh_box_open_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Error box") << false;
        QTest::newRow("Balance box") << true;
    }
    // Both kinds of refresh box must let the window close. The Hermes reset goes with them to show
    // that what a refresh changed is on disk before the box is answered, and that closing leaves
    // it there.
    void closing_with_a_refresh_box_open() {
        QFETCH(bool, ok);
        WindowFixture fixture;
        fixture.service->set_hermes({true, 2});
        Quillmere& window = start_idle(fixture, {{"current_balance", 11.0}});
        // Hermes goes away: its reset is saved with the result, box or no box.
        fixture.service->set_hermes({false, 0});
        // A good result of 0.0 opens the "Balance" box and stores no balance, so in both rows the
        // new session starts from the 11.0 already held.
        fixture.service->set_balance(ok ? BalanceResult{true, "Valid", 0.0, "USD"}
                                        : BalanceResult{false, NETWORK_ERROR.toStdString()});
        QTest::mouseClick(refresh_button(window), Qt::LeftButton);
        fixture.finish_refreshes();
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->boxes.front().title,
                 ok ? QStringLiteral("Balance") : QStringLiteral("Error"));
        QCOMPARE(fixture.boxes->unanswered(), std::size_t{1});
        // The file held 15.0 here at the start. The reset is saved even though the result itself
        // brings nothing to store.
        QCOMPARE(_num(saved_settings(fixture), "starting_balance", 0.0), 11.0);

        // Closing is not refused: the box is closed for the user and closing goes on.
        window.close();
        QVERIFY(!window.isVisible());
        QCOMPARE(fixture.boxes->closed_for_user, 1);
        QCOMPARE(fixture.boxes->unanswered(), std::size_t{0});
        QVERIFY(!WindowProbe(window)._running());
        // No drain and no periodic refresh may be left to run on a closed window.
        QCOMPARE(fixture.timers->pending_count(), std::size_t{0});
        QCOMPARE(_num(saved_settings(fixture), "starting_balance", 0.0), 11.0);
    }
};

QTEST_MAIN(TestRefreshCycle)
#include "test_refresh_cycle.moc"
