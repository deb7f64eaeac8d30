// When the desktop hears that the balance runs out: the rules by table, then the notification
// and the History window of a real window over a history file and the test's clock.
#include "history/history_window.h"
#include "refresh/refresh_test_settings.h"
#include "support/companion_probe.h"
#include "support/file_text.h"
#include "support/window_probe.h"
#include "tray/run_out_warning.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <ctime>

namespace quillmere::testing {

// One reading of a table: when, and what it read.
struct Step {
    int minutes = 0;  // after 18:00
    double balance = 0.0;
    bool new_account = false;
};

}  // namespace quillmere::testing

Q_DECLARE_METATYPE(quillmere::testing::Step)

namespace quillmere {

using namespace testing;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;

// Monday 2026-12-14, 18:00 UTC.
const Clock::time_point MONDAY_18{std::chrono::seconds(1797271200)};

// Six flat hours at $28.60, the last of them at 17:00: the pace says nothing is being spent.
constexpr const char* FLAT_AFTERNOON =
    "time,balance,currency,account\n"
    "2026-12-14T12:00:00Z,28.6,USD\n"
    "2026-12-14T13:00:00Z,28.6,USD\n"
    "2026-12-14T14:00:00Z,28.6,USD\n"
    "2026-12-14T15:00:00Z,28.6,USD\n"
    "2026-12-14T16:00:00Z,28.6,USD\n"
    "2026-12-14T17:00:00Z,28.6,USD\n";

std::filesystem::path folder_of(const WindowFixture& fixture) {
    return std::filesystem::path(fixture.dir.path().toStdString());
}

// A configured window over the afternoon's history, started at 18:00, whose first read brings
// `first_read`; the history file is read before the read is applied.
Quillmere& start_at_six(WindowFixture& fixture, const std::string& history, double first_read,
                        const std::string& settings = {}) {
    // The read is applied when the drain runs, 100 ms after the start.
    fixture.clock->set(MONDAY_18 - 100ms);
    write_file(folder_of(fixture) / HISTORY_FILE, history);
    fixture.write_settings_file(
        !settings.empty()
            ? settings
            : configured_settings({{"spend_allocation", 50.0}, {"current_balance", 28.6}}).dump());
    fixture.service->set_balance({true, "Valid", first_read, "USD"});
    Quillmere& window = fixture.start();
    CompanionProbe(WindowProbe(window).companion()).wait_for_history();
    // The tray looks for its place from the event loop.
    QCoreApplication::processEvents();
    fixture.finish_refreshes();
    return window;
}

void refresh_to(WindowFixture& fixture, double balance) {
    fixture.service->set_balance({true, "Valid", balance, "USD"});
    fixture.window().refresh_balance(true);
    fixture.finish_refreshes();
}

// The notifications of a run-out, without the alert's.
QStringList run_outs(const RecordingNotifier& notifier) {
    QStringList told;
    for (const auto& [title, text] : notifier.sent) {
        if (title.startsWith(QStringLiteral("⏳"))) {
            told.append(title + QStringLiteral(" / ") + text);
        }
    }
    return told;
}

}  // namespace

class TestRunOutWarning : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    // Each step is a reading; `told` lists the steps at which the warning is due.
    void told_once_per_run_out_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<int>>("told");

        // $1 an hour from $30: 24 h left at the sixth hour's reading.
        QList<Step> falling;
        for (int hour = 0; hour <= 8; ++hour) {
            falling.append({hour * 60, 30.0 - hour * 1.0});
        }
        QTest::newRow("crossing a day left, then closer still") << falling << QList<int>{6};
        QTest::newRow("back to 30 h and under a day again: no second time")
            << QList<Step>{{0, 30}, {60, 28}, {120, 26}, {180, 25.9}, {240, 24}} << QList<int>{1};
        // 14 h, 28 h, 56 h, 32 h, then 12 h left.
        QTest::newRow("above 48 h between: told again")
            << QList<Step>{{0, 30}, {60, 28}, {120, 28}, {240, 28}, {300, 26}, {360, 20}}
            << QList<int>{1, 5};
        QTest::newRow("a top-up that still leaves less than a day: told again")
            << QList<Step>{{0, 30}, {60, 28}, {120, 40}, {180, 30}} << QList<int>{1, 3};
        QTest::newRow("a top-up far from running out: only the first")
            << QList<Step>{{0, 30}, {60, 28}, {120, 90}} << QList<int>{1};
        QTest::newRow("another account's first reading starts afresh")
            << QList<Step>{{0, 30}, {60, 28}, {120, 20, true}, {180, 10}} << QList<int>{1, 3};
        // Less than an hour of readings and no spend yet; then an hour of nothing spent.
        QTest::newRow("too little data tells nothing")
            << QList<Step>{{0, 5}, {30, 5}, {60, 5}} << QList<int>{};
        QTest::newRow("a pace measured within the first hour counts")
            << QList<Step>{{0, 5}, {30, 4}} << QList<int>{1};
        QTest::newRow("readings six hours apart: no recent data, nothing")
            << QList<Step>{{0, 5}, {60, 4}, {600, 3}} << QList<int>{1};
    }

    void told_once_per_run_out() {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<int>, told);
        RunOutWarning warning;
        std::vector<BalanceReading> readings;
        QList<int> heard;
        for (int i = 0; i < steps.size(); ++i) {
            readings.push_back({MONDAY_18 + std::chrono::minutes(steps[i].minutes),
                                steps[i].balance, steps[i].new_account});
            if (warning.reading_taken(readings)) {
                heard.append(i);
            }
        }
        QCOMPARE(heard, told);
    }

    // Readings of earlier runs: what they told is not told again by the next reading.
    void catches_up_with_earlier_runs_data() {
        QTest::addColumn<QList<Step>>("earlier");
        QTest::addColumn<Step>("next");
        QTest::addColumn<bool>("told");

        QTest::newRow("told before, still under a day")
            << QList<Step>{{0, 30}, {60, 28}, {120, 27}} << Step{180, 26} << false;
        QTest::newRow("told before, then at 30 h, under a day again")
            << QList<Step>{{0, 30}, {60, 28}, {120, 26}, {180, 25.9}} << Step{240, 24} << false;
        QTest::newRow("far from running out before")
            << QList<Step>{{0, 30}, {60, 30}, {120, 30}} << Step{180, 20} << true;
        QTest::newRow("a top-up last thing before")
            << QList<Step>{{0, 30}, {60, 28}, {120, 60}} << Step{180, 50} << true;
        QTest::newRow("nothing measured before") << QList<Step>{{0, 30}} << Step{30, 29} << true;
    }

    void catches_up_with_earlier_runs() {
        QFETCH(QList<Step>, earlier);
        QFETCH(Step, next);
        QFETCH(bool, told);
        std::vector<BalanceReading> readings;
        for (const Step& step : earlier) {
            readings.push_back(
                {MONDAY_18 + std::chrono::minutes(step.minutes), step.balance, step.new_account});
        }
        RunOutWarning warning;
        warning.catch_up(readings);
        readings.push_back({MONDAY_18 + std::chrono::minutes(next.minutes), next.balance});
        QCOMPARE(warning.reading_taken(readings).has_value(), told);
    }

    // $6.60 gone since noon: $1.10 an hour, and the $22.00 left last until Tuesday 14:00.
    void tells_when_and_at_what_pace() {
        WindowFixture fixture;
        Quillmere& window = start_at_six(fixture, FLAT_AFTERNOON, 22.0);
        QCOMPARE(run_outs(*fixture.notifier),
                 QStringList{QStringLiteral(
                     "⏳ About 20 h of balance left / At $1.10/h the $22.00 left runs out around "
                     "Tue 14:00.")});

        // The tray and the History window say the same.
        QVERIFY2(fixture.tray->tooltip.contains(QStringLiteral("\n≈ 20 h 0 min left at $1.10/h\n")),
                 qPrintable(fixture.tray->tooltip));
        WindowProbe(window).companion().show_history(&window);
        auto* time_left = find<QLabel>(*window.findChild<HistoryWindow*>(), "history_time_left");
        QCOMPARE(time_left->text(), QStringLiteral("Forecast: ≈ 20 h 0 min left at $1.10/h"));

        // Closer to the end, a failed read and another read: nothing more.
        fixture.clock->advance_ms(30LL * 60 * 1000);
        refresh_to(fixture, 21.4);
        fixture.service->set_balance({false, "Network error - check your internet connection"});
        window.refresh_balance(true);
        fixture.finish_refreshes();
        QCOMPARE(run_outs(*fixture.notifier).size(), 1);
        const QString now_forecast = WindowProbe(window).companion().forecast();
        QVERIFY(now_forecast != QStringLiteral("≈ 20 h 0 min left at $1.10/h"));
        QCOMPARE(time_left->text(), QStringLiteral("Forecast: ") + now_forecast);
    }

    // The next start on the files the first run left: told already, so its reads, still under a
    // day, tell nothing.
    void a_restart_tells_nothing_again() {
        std::string history;
        std::string settings;
        {
            WindowFixture first;
            start_at_six(first, FLAT_AFTERNOON, 22.0);
            QCOMPARE(run_outs(*first.notifier).size(), 1);
            first.wait_for_writes();
            history = read_file(folder_of(first) / HISTORY_FILE);
            // The token went to the first run's password store.
            SettingsMap saved = SettingsMap::parse(first.read_settings_file());
            saved["token"] = "sk-test-token";
            settings = saved.dump();
        }
        WindowFixture second;
        second.clock->set(MONDAY_18 + 10min);
        write_file(folder_of(second) / HISTORY_FILE, history);
        second.write_settings_file(settings);
        second.service->set_balance({true, "Valid", 21.8, "USD"});
        Quillmere& window = second.start();
        // Its start shows the stored figures: no news before a read.
        CompanionProbe(WindowProbe(window).companion()).wait_for_history();
        QVERIFY(second.notifier->sent.empty());
        second.finish_refreshes();
        refresh_to(second, 21.7);
        QVERIFY(WindowProbe(window).companion().forecast().startsWith(QStringLiteral("≈ 16 h")));
        QCOMPARE(run_outs(*second.notifier), QStringList{});
    }

    // Readings of the pace before a start the file does not hold: the first reads measure too
    // little, and tell nothing.
    void too_little_data_tells_nothing() {
        WindowFixture fixture;
        start_at_six(fixture, "time,balance,currency,account\n", 22.0);
        fixture.clock->advance_ms(20LL * 60 * 1000);
        refresh_to(fixture, 22.0);
        QCOMPARE(WindowProbe(fixture.window()).companion().forecast(),
                 QStringLiteral("not enough data yet"));
        QCOMPARE(run_outs(*fixture.notifier), QStringList{});
    }
};

}  // namespace quillmere

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quillmere::TestRunOutWarning test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_run_out_warning.moc"
