#include "history/daily_spend.h"
#include "history/spend_history.h"

#include "support/file_text.h"

#include <QTemporaryDir>
#include <QtTest>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::read_file;
using testing::write_file;
using Clock = std::chrono::system_clock;

// 2026-12-16T12:00:00Z
const Clock::time_point NOW{std::chrono::seconds(1797422400)};

}  // namespace

class TestSpendHistory : public QObject {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void appended_lines_read_back() {
        SpendHistory history(file());
        history.open(NOW);
        QVERIFY(history.entries().empty());
        history.append({NOW - 90s, 12.5, "USD"});
        history.append({NOW, 12.25, "USD"});
        QCOMPARE(read_file(file()), std::string("time,balance,currency\n"
                                                "2026-12-16T11:58:30Z,12.5,USD\n"
                                                "2026-12-16T12:00:00Z,12.25,USD\n"));

        SpendHistory again(file());
        again.open(NOW);
        QCOMPARE(again.entries().size(), std::size_t{2});
        QCOMPARE(again.entries()[0].balance, 12.5);
        QVERIFY(again.entries()[1].at == NOW);
        QCOMPARE(again.entries()[1].currency, std::string("USD"));
    }

    void readings_past_ninety_days_are_trimmed() {
        write_file(file(),
                   "time,balance,currency\n"
                   "2026-09-01T00:00:00Z,30,USD\n"
                   "2026-09-17T13:00:00Z,20,USD\n"
                   "2026-12-01T00:00:00Z,10,CNY\n");
        SpendHistory history(file());
        history.open(NOW);
        QCOMPARE(history.entries().size(), std::size_t{2});
        QCOMPARE(read_file(file()), std::string("time,balance,currency\n"
                                                "2026-09-17T13:00:00Z,20,USD\n"
                                                "2026-12-01T00:00:00Z,10,CNY\n"));
    }

    void torn_last_line_is_dropped_and_appending_goes_on() {
        write_file(file(),
                   "time,balance,currency\n"
                   "2026-12-16T10:00:00Z,20,USD\n"
                   "2026-12-16T10:00:30Z,19.9");
        SpendHistory history(file());
        history.open(NOW);
        QCOMPARE(history.entries().size(), std::size_t{1});
        history.append({NOW, 19.5, "USD"});
        QCOMPARE(read_file(file()), std::string("time,balance,currency\n"
                                                "2026-12-16T10:00:00Z,20,USD\n"
                                                "2026-12-16T12:00:00Z,19.5,USD\n"));
    }

    void unreadable_file_is_moved_aside_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no header") << QByteArray("2026-12-16T10:00:00Z,20,USD\n");
        QTest::newRow("garbage line") << QByteArray(
            "time,balance,currency\n\x01\xff zz\n"
            "2026-12-16T10:00:00Z,20,USD\n");
        QTest::newRow("balance not a number")
            << QByteArray("time,balance,currency\n2026-12-16T10:00:00Z,1e999,USD\n");
        QTest::newRow("balance of nothing")
            << QByteArray("time,balance,currency\n2026-12-16T10:00:00Z,0,USD\n");
        QTest::newRow("no currency")
            << QByteArray("time,balance,currency\n2026-12-16T10:00:00Z,5\n");
        QTest::newRow("binary") << QByteArray("\0\0\0\n", 4);
    }

    void unreadable_file_is_moved_aside() {
        QFETCH(QByteArray, text);
        write_file(file(), text.toStdString());
        SpendHistory history(file());
        history.open(NOW);
        QVERIFY(history.entries().empty());
        QVERIFY(!std::filesystem::exists(file()));
        QCOMPARE(read_file(file().string() + ".unreadable"), text.toStdString());

        history.append({NOW, 3.0, "USD"});
        QCOMPARE(read_file(file()),
                 std::string("time,balance,currency\n2026-12-16T12:00:00Z,3,USD\n"));
    }

    void daily_spend_counts_drops_on_their_day() {
        const std::vector<HistoryEntry> entries{
            {NOW - 50h, 30.0, "USD"},  // before the three days shown
            {NOW - 47h, 29.0, "USD"},  // 2026-12-14 13:00 UTC
            {NOW - 30h, 28.0, "USD"},  // 2026-12-15 06:00 UTC
            {NOW - 29h, 40.0, "USD"},  // a top-up counts nothing
            {NOW - 2h, 37.5, "USD"},   // today
            {NOW - 1h, 37.0, "CNY"},   // another currency: not a spend
        };
        const auto days = daily_spend(entries, NOW, 3, 0s);
        QCOMPARE(days.size(), std::size_t{3});
        QVERIFY(days[2].day_start == NOW - 12h);
        QCOMPARE(days[0].spend, 1.0);
        QCOMPARE(days[1].spend, 1.0);
        QCOMPARE(days[2].spend, 2.5);

        // Eleven hours east of UTC, 13:00 UTC on the 14th is midnight of the 15th.
        const auto east = daily_spend(entries, NOW, 3, 11h);
        QCOMPARE(east[0].spend, 0.0);
        QCOMPARE(east[1].spend, 2.0);
        QCOMPARE(east[2].spend, 2.5);
    }

  private:
    std::filesystem::path file() const {
        return std::filesystem::path(dir_.path().toStdString()) / HISTORY_FILE;
    }
    QTemporaryDir dir_;
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestSpendHistory)
#include "test_spend_history.moc"
