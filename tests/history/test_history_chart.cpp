/*
 * Feeds hand-made balance readings to the spend chart and checks the points, bars, axis labels and
 * hover texts that come out. In most tests show() works out seven days of spend from the same
 * readings and gives both to one chart widget, which is then asked what it would draw. The last
 * test goes through a history file and a window instead, for the note about another currency.
 * Times count back from the fixed NOW, and the zone is set to UTC before the first test.
 */
#include "history/daily_spend.h"
#include "history/history_chart.h"
#include "history/history_window.h"
#include "history/spend_history.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2026-12-16T12:00:00Z
const Clock::time_point NOW{std::chrono::seconds(1797422400)};

}  // namespace

class TestHistoryChart : public QObject {
    Q_OBJECT

  private slots:
    // Hover texts and days are in local time. Without tzset() the C library could go on using a
    // zone it had read before TZ changed.
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    // Runs before each test and data row: one test widens the chart, and the plot width of 480
    // pixels holds only at 560.
    void init() { chart_.resize(560, 360); }

    void only_the_current_currency_is_drawn() {
        const std::vector<HistoryEntry> readings{
            {NOW - 3h, 90.0, "CNY"}, {NOW - 2h, 20.0, "USD"}, {NOW - 1h, 10.0, "USD"}};
        // The yuan reading is handed over too, for the chart to leave out: with its 90 the scale
        // would reach far above 21.01.
        show(readings, "USD");
        QCOMPARE(chart_.lines().size(), std::size_t{1});
        QCOMPARE(chart_.lines()[0].size(), std::size_t{2});
        // 20 and 10 with a tenth of their span and a cent on either side.
        QCOMPARE(chart_.balance_top(), QStringLiteral("$21.01"));
        QCOMPARE(chart_.balance_bottom(), QStringLiteral("$8.99"));
    }

    void a_single_reading_is_a_point_with_its_value() {
        show({{NOW - 2h, 12.5, "CNY"}}, "CNY");
        QCOMPARE(chart_.lines().size(), std::size_t{1});
        QCOMPARE(chart_.lines()[0].size(), std::size_t{1});
        // The pointer is put two pixels right and one down, as a hover need not hit the reading
        // exactly.
        const QPoint at = chart_.lines()[0][0].at.toPoint();
        QCOMPARE(chart_.hover_text(at + QPoint(2, 1)), QStringLiteral("16 Dec 10:00 · $12.50 CNY"));
    }

    void days_without_readings_are_gaps_data() {
        QTest::addColumn<QList<int>>("hours_back");
        QTest::addColumn<QList<int>>("pieces");  // readings per piece of the line
        // Counted back from noon on the 16th, 60, 36 and 12 hours are the midnights that begin the
        // 14th, 15th and 16th, so no day is empty. With 84 the first reading falls on the 13th and
        // the 14th has none, which breaks the line.
        QTest::newRow("every day") << QList<int>{60, 36, 12} << QList<int>{3};
        QTest::newRow("a day left out") << QList<int>{84, 36, 12} << QList<int>{1, 2};
        QTest::newRow("clock set back") << QList<int>{10, 5, 8, 3} << QList<int>{2, 2};
        // The reading 4 hours back is another account's first, as a row of the "new" account.
        QTest::newRow("another account") << QList<int>{10, 5, 4, 3} << QList<int>{2, 2};
    }

    void days_without_readings_are_gaps() {
        QFETCH(QList<int>, hours_back);
        QFETCH(QList<int>, pieces);
        std::vector<HistoryEntry> readings;
        double balance = 30.0;
        for (const int back : hours_back) {
            readings.push_back({NOW - std::chrono::hours(back), balance, "USD"});
            // The mark hangs on the row's name, so renaming that row means changing this text as
            // well.
            readings.back().new_account =
                QByteArray(QTest::currentDataTag()) == "another account" && back == 4;
            balance -= 1.0;
        }
        show(readings, "USD");
        QList<int> drawn;
        for (const auto& piece : chart_.lines()) {
            drawn.append(static_cast<int>(piece.size()));
        }
        QCOMPARE(drawn, pieces);
    }

    void hovering_a_bar_shows_its_day_and_spend() {
        show({{NOW - 30h, 20.0, "USD"}, {NOW - 26h, 18.75, "USD"}, {NOW - 1h, 18.0, "USD"}}, "USD");
        QCOMPARE(chart_.bars().size(), std::size_t{7});
        // Bars run from the oldest day to today at index 6. Yesterday's drop is 20 - 18.75 = 1.25;
        // the later 0.75 belongs to today.
        const QRectF yesterday = chart_.bars()[5].area;
        QCOMPARE(chart_.hover_text(yesterday.center().toPoint()),
                 QStringLiteral("15 Dec · $1.25 spent"));
        QCOMPARE(chart_.hover_text(QPoint(2, 2)), QString());
    }

    // A month at a reading every 30 s: the line has a point per pixel column at most, each
    // standing for the latest reading in its column.
    void a_month_of_readings_is_a_point_per_column() {
        std::vector<HistoryEntry> readings;
        // That makes 86400 readings, the last one at NOW with 100 - 86.399 = 13.601.
        const int count = 30 * 24 * 120;
        readings.reserve(count);
        for (int i = 0; i < count; ++i) {
            readings.push_back(
                {NOW - std::chrono::seconds(30 * (count - 1 - i)), 100.0 - 0.001 * i, "USD"});
        }
        chart_.set_data(readings, daily_spend(readings, "USD", NOW, 30, 0s), NOW, "USD");
        QCOMPARE(chart_.lines().size(), std::size_t{1});
        const auto& line = chart_.lines()[0];
        const std::size_t plot_width = 560 - 64 - 16;
        QVERIFY2(line.size() <= plot_width + 1, qPrintable(QString::number(line.size())));
        QVERIFY(line.size() >= plot_width / 2);
        for (std::size_t i = 1; i < line.size(); ++i) {
            // Whole pixels that strictly rise mean that no column holds two points.
            QVERIFY(std::floor(line[i].at.x()) > std::floor(line[i - 1].at.x()));
        }
        QCOMPARE(chart_.point_text(line.back()), QStringLiteral("16 Dec 12:00 · $13.60"));

        // The wider plot has 820 columns, so the points must be worked out again from the
        // readings; thinning the earlier points further could not give more of them.
        chart_.resize(900, 360);
        QVERIFY(chart_.lines()[0].size() > plot_width);
        QVERIFY(chart_.lines()[0].size() <= 900 - 64 - 16 + 1);
    }

    // The axis labels carry the currency code of an account that is not in dollars; the room
    // left of the plot grows for them, so that none is cut at the chart's edge.
    void axis_labels_show_whole_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("top");
        // The span from 990 to 1020 is 30: a tenth of it and a cent above 1020 give 1023.01.
        QTest::newRow("dollars") << "USD"
                                 << "$1023.01";
        QTest::newRow("yuan") << "CNY"
                              << "$1023.01 CNY";
    }
    void axis_labels_show_whole() {
        QFETCH(QString, currency);
        QFETCH(QString, top);
        const std::string code = currency.toStdString();
        show({{NOW - 30h, 1020.0, code}, {NOW - 2h, 1000.0, code}, {NOW - 1h, 990.0, code}}, code);
        QCOMPARE(chart_.balance_top(), top);
        const QImage drawn = chart_.grab().toImage();
        const QColor background(QStringLiteral("#0a1628"));
        // A label cut at the edge would leave ink in the two leftmost pixel columns.
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < 2; ++x) {
                QVERIFY2(drawn.pixelColor(x, y) == background,
                         qPrintable(QStringLiteral("a label reaches the edge at y %1").arg(y)));
            }
        }
        // The labels end left of the plot, whose line starts at its left edge or after it.
        const QFontMetrics metrics([] {
            QFont small;
            small.setPixelSize(11);
            return small;
        }());
        QVERIFY(chart_.lines()[0].front().at.x() >= metrics.horizontalAdvance(top) + 6);
    }

    // The note names another currency only when the days shown hold readings in it.
    void readings_left_out_are_those_of_the_days_shown_data() {
        QTest::addColumn<int>("days_back");
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("note");
        const QString note = QStringLiteral("Readings in CNY are left out: this chart is in USD.");
        QTest::newRow("60 days back, 7 shown") << 60 << 7 << QString();
        QTest::newRow("60 days back, 30 shown") << 60 << 30 << QString();
        QTest::newRow("10 days back, 7 shown") << 10 << 7 << QString();
        // A reading 10 days old lies outside 7 days but within 30, so the range alone decides
        // whether the note appears.
        QTest::newRow("10 days back, 30 shown") << 10 << 30 << note;
        QTest::newRow("2 days back, 7 shown") << 2 << 7 << note;
    }

    void readings_left_out_are_those_of_the_days_shown() {
        QFETCH(int, days_back);
        QFETCH(int, range);
        QFETCH(QString, note);
        QTemporaryDir dir;
        SpendHistory history(std::filesystem::path(dir.path().toStdString()) / HISTORY_FILE);
        history.open(NOW);
        history.append({NOW - std::chrono::days(days_back), 90.0, "CNY"});
        history.append({NOW - 1h, 12.0, "USD"});
        HistoryWindow window(
            history, [] { return NOW; }, [] { return std::string("USD"); });
        window.set_days(range);
        auto* left_out = window.findChild<QLabel*>(QStringLiteral("history_left_out"));
        QVERIFY(left_out != nullptr);
        // The window is not shown, so isVisible() would be false either way; isVisibleTo() tells
        // whether the label would appear with it.
        QCOMPARE(left_out->isVisibleTo(&window), !note.isEmpty());
        if (!note.isEmpty()) {
            QCOMPARE(left_out->text(), note);
        }
    }

  private:
    void show(const std::vector<HistoryEntry>& readings, const std::string& currency) {
        chart_.set_data(readings, daily_spend(readings, currency, NOW, 7, 0s), NOW, currency);
    }

    HistoryChart chart_;
};

}  // namespace quillmere

// The chart and the window are widgets, which need the application object that this main creates.
QTEST_MAIN(quillmere::TestHistoryChart)
#include "test_history_chart.moc"
