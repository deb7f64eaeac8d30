/*
 * Checks the spend history against real files: what is read, what is trimmed or moved aside, and
 * the exact bytes left behind. A typical test writes a file, calls open() with a fixed time, adds
 * readings with append() or record(), and then opens a second SpendHistory on the same path to see
 * what a restart would find. Other tests give readings straight to daily_spend(), or a file to
 * read_history_tail(), which needs no SpendHistory. The tests share one temporary folder, emptied
 * before each of them. With an OrderedFileWriter a test must wait for the writer before it looks
 * at the file; without one the lines are there when the call returns.
 */
#include "history/daily_spend.h"
#include "history/spend_history.h"

#include "files/ordered_file_writer.h"

#include "support/file_size_limit.h"
#include "support/file_text.h"
#include "support/history_line.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariantList>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <stop_token>
#include <thread>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::FileSizeLimit;
using testing::history_line;
using testing::read_file;
using testing::write_file;
using Clock = std::chrono::system_clock;

// 2026-12-16T12:00:00Z
const Clock::time_point NOW{std::chrono::seconds(1797422400)};

// How far into `file` the descriptor that reads it has come, as the kernel tells; nothing while
// no descriptor of this process holds the file.
std::optional<long long> read_position(const std::filesystem::path& file) {
    // The error codes keep a descriptor that closes between the listing and the look at it from
    // throwing: its link then reads as an empty path, which does not match.
    std::error_code error;
    for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        if (std::filesystem::read_symlink(descriptor.path(), error) != file) {
            continue;
        }
        // The kernel's first line here is "pos:" and the offset. If the descriptor has closed
        // meanwhile, nothing is read and the search goes on.
        std::ifstream info("/proc/self/fdinfo/" + descriptor.path().filename().string());
        std::string key;
        long long position = 0;
        if (info >> key >> position && key == "pos:") {
            return position;
        }
    }
    return std::nullopt;
}

}  // namespace

class TestSpendHistory : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test and each data row, so that no row finds the file or the moved copies
    // of the one before.
    void init() {
        QVERIFY(dir_.isValid());
        for (const auto& left : std::filesystem::directory_iterator(dir_.path().toStdString())) {
            // remove() takes a link away without touching its target, which matters for the row
            // that links to /dev/zero. It also removes a pipe or an empty folder.
            std::filesystem::remove(left.path());
        }
    }

    void appended_lines_read_back() {
        SpendHistory history(file());
        history.open(NOW);
        QVERIFY(history.entries().empty());
        history.append({NOW - 90s, 12.5, "USD"});
        history.append({NOW, 12.25, "USD"});
        // The header names four columns, but an ordinary line has three fields: the account field
        // is written only for the first reading of a new account.
        QCOMPARE(read_file(file()), std::string("time,balance,currency,account\n"
                                                "2026-12-16T11:58:30Z,12.5,USD\n"
                                                "2026-12-16T12:00:00Z,12.25,USD\n"));

        // A second object shares nothing with the first but the file, so what it holds was really
        // written.
        SpendHistory again(file());
        again.open(NOW);
        QCOMPARE(again.entries().size(), std::size_t{2});
        QCOMPARE(again.entries()[0].balance, 12.5);
        QVERIFY(again.entries()[1].at == NOW);
        QCOMPARE(again.entries()[1].currency, std::string("USD"));
    }

    // Ninety days before noon on 16 December is noon on 17 September: 13 days left in September,
    // then 31, 30 and 16. The reading one second earlier goes and the one at that second stays. As
    // the trim writes the file anew, it also gets the four-column header.
    void readings_past_ninety_days_are_trimmed() {
        write_file(file(),
                   "time,balance,currency\n"
                   "2026-09-01T00:00:00Z,30,USD\n"
                   "2026-09-17T11:59:59Z,25,USD\n"
                   "2026-09-17T12:00:00Z,22,USD\n"  // exactly 90 days: kept
                   "2026-09-17T13:00:00Z,20,USD\n"
                   "2026-12-01T00:00:00Z,10,CNY\n"
                   "2026-12-16T12:00:00Z,9,CNY\n");
        SpendHistory history(file());
        history.open(NOW);
        QCOMPARE(history.entries().size(), std::size_t{4});
        QCOMPARE(read_file(file()), std::string("time,balance,currency,account\n"
                                                "2026-09-17T12:00:00Z,22,USD\n"
                                                "2026-09-17T13:00:00Z,20,USD\n"
                                                "2026-12-01T00:00:00Z,10,CNY\n"
                                                "2026-12-16T12:00:00Z,9,CNY\n"));
    }

    // Days after NOW of each reading in the file's order, of the clock at the start, and of the
    // readings the start keeps.
    void a_clock_ahead_takes_no_readings_data() {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<int>("clock");
        QTest::addColumn<QList<int>>("kept");
        const QList<int> month{-30, -20, -10, 0};
        // By the clock alone the cut would be at day 100 - 90 = 10 and the whole month would go.
        // The newest reading, at day 0, speaks against the clock, so nothing is dropped.
        QTest::newRow("the clock 100 days ahead of a month of readings") << month << 100 << month;
        // Here the clock would cut at day -30 and lose the first two readings, although all four
        // lie within ninety days of the newest.
        QTest::newRow("the clock 60 days ahead of three months")
            << QList<int>{-85, -60, -30, 0} << 60 << QList<int>{-85, -60, -30, 0};
        // One reading at day 100 is no proof that the clock was right then, so it must not cost
        // the month before it. That holds whether the clock still runs ahead (101) or has been set
        // back (1).
        const QList<int> run_ahead{-30, -20, -10, 0, 100};
        QTest::newRow("after a run with the clock 100 days ahead, still ahead")
            << run_ahead << 101 << run_ahead;
        QTest::newRow("after a run with the clock 100 days ahead, set right")
            << run_ahead << 1 << run_ahead;
        // The readings after the jump span only 130 - 100 = 30 days, still too few to drop the
        // older ones.
        const QList<int> month_ahead{-30, 0, 100, 110, 130};
        QTest::newRow("a month of readings with the clock ahead")
            << month_ahead << 130 << month_ahead;
        // From 100 to 190 the readings span the full ninety days, so the later time is believed.
        // The cut falls at 190 - 90 = 100, and that reading is just kept.
        QTest::newRow("ninety days of readings after a jump confirm the clock")
            << QList<int>{-30, 0, 100, 150, 190} << 190 << QList<int>{100, 150, 190};
        // There are two jumps, from -390 to -200 and from -190 to 0. The lone reading after the
        // last one does not remove the pair before it, but what lies before the earlier jump goes.
        QTest::newRow("readings older than a jump before the last go")
            << QList<int>{-400, -390, -200, -190, 0} << 0 << QList<int>{-200, -190, 0};
        // The times are out of order here, and the file's order is kept: nothing is sorted and
        // nothing dropped.
        QTest::newRow("readings after a clock set back stay where they are")
            << QList<int>{-30, 0, 100, 1, 2} << 3 << QList<int>{-30, 0, 100, 1, 2};
    }

    void a_clock_ahead_takes_no_readings() {
        QFETCH(QList<int>, readings);
        QFETCH(int, clock);
        QFETCH(QList<int>, kept);
        const auto day = [](int days) { return NOW + std::chrono::days(days); };
        std::string text = "time,balance,currency,account\n";
        double balance = 100.0;
        for (const int days : readings) {
            // The balance changes with each reading, so that no line is left out as an unchanged
            // one.
            text += time_line(day(days), balance--);
        }
        write_file(file(), text);
        SpendHistory history(file());
        history.open(day(clock));
        QList<int> days_kept;
        for (const HistoryEntry& entry : history.entries()) {
            days_kept.append(
                static_cast<int>(std::chrono::floor<std::chrono::days>(entry.at - NOW).count()));
        }
        QCOMPARE(days_kept, kept);
        // A second start at the same clock must drop nothing more, or the history would shrink
        // with each restart.
        SpendHistory again(file());
        again.open(day(clock));
        QCOMPARE(again.entries().size(), history.entries().size());
        // Where nothing is dropped the file must keep its exact bytes.
        if (kept == readings) {
            QCOMPARE(read_file(file()), text);
        }
    }

    // Every line that can be read is; the rest is skipped and the file left as it is.
    void good_lines_are_read_whatever_surrounds_them_data() {
        // The rows hold no repeated balance and no good reading past ninety days: a thinning or a
        // trim would rewrite the file, and the test expects its bytes unchanged.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<double>>("balances");

        QTest::newRow("CRLF line ends") << QByteArray(
                                               "time,balance,currency\r\n"
                                               "2026-12-16T10:00:00Z,20,USD\r\n"
                                               "2026-12-16T11:00:00Z,19,USD\r\n")
                                        << QList<double>{20, 19};
        QTest::newRow("blank last line") << QByteArray(
                                                "time,balance,currency\n"
                                                "2026-12-16T10:00:00Z,20,USD\n\n")
                                         << QList<double>{20};
        QTest::newRow("blank lines between") << QByteArray(
                                                    "time,balance,currency\n\n"
                                                    "2026-12-16T10:00:00Z,20,USD\n\r\n\n"
                                                    "2026-12-16T11:00:00Z,19,USD\n")
                                             << QList<double>{20, 19};
        // 1e999 is too large for a double, so that line counts as bad although its form is right.
        // The good line after it is still read.
        QTest::newRow("one bad line among good ones") << QByteArray(
                                                             "time,balance,currency\n"
                                                             "2026-12-16T10:00:00Z,20,USD\n"
                                                             "\x01\xff zz\n"
                                                             "2026-12-16T10:30:00Z,1e999,USD\n"
                                                             "2026-12-16T11:00:00Z,19,USD\n")
                                                      << QList<double>{20, 19};
        // The first line is not skipped blindly as a header: here it is a reading.
        QTest::newRow("no header")
            << QByteArray("2026-12-16T10:00:00Z,20,USD\n") << QList<double>{20};
        // A missing line end alone does not make a line torn: this one has its time, balance and
        // three-letter currency.
        QTest::newRow("whole last line without its end") << QByteArray(
                                                                "time,balance,currency\n"
                                                                "2026-12-16T10:00:00Z,20,USD\n"
                                                                "2026-12-16T11:00:00Z,19.5,CNY")
                                                         << QList<double>{20, 19.5};
        // The two-letter currency shows that the line was cut, so its balance is not taken either.
        QTest::newRow("torn last line") << QByteArray(
                                               "time,balance,currency\n"
                                               "2026-12-16T10:00:00Z,20,USD\n"
                                               "2026-12-16T11:00:00Z,19.92,US")
                                        << QList<double>{20};
        // The fourth field may be absent or "new". Any other text, here "old", and an empty field
        // after the comma make the line a bad one, so 19 and 18 are left out.
        QTest::newRow("a switch of account among lines of an older file")
            << QByteArray(
                   "time,balance,currency\n"
                   "2026-12-16T10:00:00Z,50,USD\n"
                   "2026-12-16T11:00:00Z,20,USD,new\n"
                   "2026-12-16T11:30:00Z,19,USD,old\n"
                   "2026-12-16T11:40:00Z,18,USD,\n")
            << QList<double>{50, 20};
        // Hour 24 is refused rather than taken as midnight of the next day, so 20.25 is missing
        // from the result.
        QTest::newRow("the last hour of a day, and no hour 24")
            << QByteArray(
                   "time,balance,currency\n"
                   "2026-12-15T23:00:00Z,21,USD\n"
                   "2026-12-15T23:59:59Z,20.5,USD\n"
                   "2026-12-15T24:00:00Z,20.25,USD\n"
                   "2026-12-16T00:00:00Z,20,USD\n")
            << QList<double>{21, 20.5, 20};
        // The nanosecond clock holds 1677 to 2262 only; beyond that a date would wrap round.
        QTest::newRow("dates the clock cannot hold") << QByteArray(
                                                            "time,balance,currency\n"
                                                            "2611-07-25T10:00:00Z,3.00,USD\n"
                                                            "1677-01-01T00:00:00Z,4,USD\n"
                                                            "9999-12-31T23:59:59Z,5,USD\n"
                                                            "2200-01-01T00:00:00Z,6,USD\n"
                                                            "1969-12-31T23:59:59Z,7,USD\n"
                                                            "2026-12-16T10:00:00Z,20,USD\n")
                                                     << QList<double>{20};
        // A number parser would accept "-1" and "-0" as two-character hours; the fields have to be
        // digits.
        QTest::newRow("a time with a sign in it") << QByteArray(
                                                         "time,balance,currency\n"
                                                         "2026-12-16T-1:00:00Z,21,USD\n"
                                                         "2026-12-16T-0:00:00Z,22,USD\n"
                                                         "2026-12-16T10:00:00Z,20,USD\n")
                                                  << QList<double>{20};
        // The mark has a time but no balance, so it adds no entry, yet it is a valid line.
        QTest::newRow("a switch waiting for its first reading")
            << QByteArray(
                   "time,balance,currency,account\n"
                   "2026-12-16T10:00:00Z,50,USD\n"
                   "2026-12-16T11:00:00Z,,,new\n")
            << QList<double>{50};
        // Without a single reading the file still counts as readable because of its mark. Moving
        // it aside would lose the switch.
        QTest::newRow("only a switch waiting for its first reading")
            << QByteArray("time,balance,currency,account\n2026-12-16T11:00:00Z,,,new\n")
            << QList<double>{};
        // Written so by this program and by the one before the account column.
        QTest::newRow("only a header")
            << QByteArray("time,balance,currency,account\n") << QList<double>{};
        QTest::newRow("only the older header")
            << QByteArray("time,balance,currency\r\n") << QList<double>{};
        // The line of 1 MiB is passed over to its end, and reading resumes with the line after it.
        QTest::newRow("a line far too long")
            << (QByteArray("time,balance,currency\n") + QByteArray(1 << 20, '7') +
                QByteArray("\n2026-12-16T11:00:00Z,19,USD\n"))
            << QList<double>{19};
    }

    void good_lines_are_read_whatever_surrounds_them() {
        QFETCH(QByteArray, text);
        QFETCH(QList<double>, balances);
        write_file(file(), text.toStdString());
        SpendHistory history(file());
        history.open(NOW);
        QList<double> read;
        for (const HistoryEntry& entry : history.entries()) {
            read.append(entry.balance);
        }
        QCOMPARE(read, balances);
        QCOMPARE(read_file(file()), text.toStdString());
        // One good line, a mark or a bare header is enough for the file to stay in place; compare
        // the rows of unreadable_file_is_moved_aside().
        QVERIFY(!std::filesystem::exists(aside(1)));
    }

    // The first reading after a switch of account is marked in the file and read back marked; a
    // file written before the mark existed reads as it always did.
    void a_switch_of_account_is_kept_in_the_file() {
        write_file(file(),
                   "time,balance,currency\n"
                   "2026-12-16T10:00:00Z,50,USD\n");
        SpendHistory history(file());
        history.open(NOW);
        QCOMPARE(history.entries().size(), std::size_t{1});
        QVERIFY(!history.entries()[0].new_account);
        HistoryEntry switched{NOW - 1h, 20.0, "USD"};
        switched.new_account = true;
        history.append(switched);
        history.append({NOW, 19.0, "USD"});
        // Appending does not touch what is already there: the three-column header stays, even
        // above a line with a fourth field.
        QCOMPARE(read_file(file()), std::string("time,balance,currency\n"
                                                "2026-12-16T10:00:00Z,50,USD\n"
                                                "2026-12-16T11:00:00Z,20,USD,new\n"
                                                "2026-12-16T12:00:00Z,19,USD\n"));

        SpendHistory again(file());
        again.open(NOW);
        QCOMPARE(again.entries().size(), std::size_t{3});
        QVERIFY(!again.entries()[0].new_account);
        QVERIFY(again.entries()[1].new_account);
        QVERIFY(!again.entries()[2].new_account);
        // Only the drop from 20 to 19 is spend. The fall from 50 to 20 lies between two accounts.
        const auto days = daily_spend(again.entries(), "USD", NOW, 1, 0s);
        QCOMPARE(days[0].spend, 1.0);
    }

    // A switch of account saved without a balance read waits at the file's end, through a
    // restart and a trim, for the new account's first reading, which then carries it even where
    // it would not be worth a line of its own.
    void a_switch_without_a_reading_waits_for_it() {
        write_file(file(),
                   "time,balance,currency\n"
                   "2026-09-01T00:00:00Z,30,USD\n"
                   "2026-11-01T00:00:00Z,25,USD\n"
                   "2026-12-16T11:30:00Z,20,USD\n");
        // This start drops the September reading, which is older than ninety days, and writes the
        // newer header.
        SpendHistory history(file());
        history.open(NOW);
        history.mark_account_switch(NOW - 20min);
        // Saved again before a reading came: one switch, one mark.
        history.mark_account_switch(NOW - 10min);
        QVERIFY(history.account_switch_pending());

        SpendHistory again(file());
        again.open(NOW);
        QVERIFY(again.account_switch_pending());
        QCOMPARE(read_file(file()), std::string("time,balance,currency,account\n"
                                                "2026-11-01T00:00:00Z,25,USD\n"
                                                "2026-12-16T11:30:00Z,20,USD\n"
                                                "2026-12-16T11:40:00Z,,,new\n"));
        // The balance is the same as half an hour before, which by itself would not earn a line.
        // The waiting switch makes it worth one.
        QVERIFY(again.record({NOW, 20.0, "USD"}));
        QVERIFY(!again.account_switch_pending());
        // The switch is used up by the reading before, so an unchanged balance a minute later is
        // left out again.
        QVERIFY(!again.record({NOW + 1min, 20.0, "USD"}));

        SpendHistory third(file());
        third.open(NOW);
        QVERIFY(!third.account_switch_pending());
        QCOMPARE(third.entries().size(), std::size_t{3});
        QVERIFY(third.entries()[2].new_account);
        // The mark's own line stays in the file after its reading has come. That reading carries
        // "new" itself, so the next start does not take the switch as still waiting.
        QCOMPARE(read_file(file()), std::string("time,balance,currency,account\n"
                                                "2026-11-01T00:00:00Z,25,USD\n"
                                                "2026-12-16T11:30:00Z,20,USD\n"
                                                "2026-12-16T11:40:00Z,,,new\n"
                                                "2026-12-16T12:00:00Z,20,USD,new\n"));
    }

    // Lines an older program added after the mark: the first is the new account's all the same.
    void the_reading_after_a_mark_is_the_new_accounts() {
        write_file(file(),
                   "time,balance,currency\n"
                   "2026-12-16T09:00:00Z,50,USD\n"
                   "2026-12-16T09:30:00Z,,,new\n"
                   "2026-12-16T10:00:00Z,20,USD\n"
                   "2026-12-16T11:00:00Z,19,USD\n");
        SpendHistory history(file());
        // The mark is applied while reading: 20 gets new_account although its own line lacks the
        // field, and 19 after it does not.
        history.open(NOW);
        QVERIFY(!history.account_switch_pending());
        QCOMPARE(history.entries().size(), std::size_t{3});
        QVERIFY(!history.entries()[0].new_account);
        QVERIFY(history.entries()[1].new_account);
        QVERIFY(!history.entries()[2].new_account);
        QCOMPARE(daily_spend(history.entries(), "USD", NOW, 1, 0s)[0].spend, 1.0);
    }

    // A file with no line break at all, 256 MiB of it (sparse, so that it costs no disk): the
    // reading ends soon after the stop request, not at the file's end.
    void a_file_without_line_breaks_gives_way_to_a_stop_request() {
        {
            // The inner block closes the file before the reader opens it. Resizing writes no data,
            // so the whole file reads as zero bytes.
            QFile out(QString::fromStdString(file().string()));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.resize(qint64{1} << 28));
        }
        std::stop_source stop;
        std::atomic<bool> done{false};
        SpendHistory history(file());
        // The history belongs to this thread until join(). The test looks at its entries only
        // after that and follows the progress through `done` and the kernel's offset.
        std::thread reader([&] {
            history.open(NOW, stop.get_token());
            done = true;
        });
        std::optional<long long> position;
        // Waits until a mebibyte has been read, so that the stop comes in the middle of the work.
        // An empty optional compares as less than a number, so the loop also goes on while the
        // file is not open yet; `done` ends it if the reader finishes first.
        while (!done && !(position >= (1LL << 20))) {
            position = read_position(file());
        }
        stop.request_stop();
        // Taken after the request, so that bytes read up to then are not held against the reader.
        // If the descriptor is already closed, the last known position stands in.
        long long at_stop = std::max(position.value_or(0), read_position(file()).value_or(0));
        long long furthest = at_stop;
        while (!done) {
            // The offset can only be seen while the file is open, so the highest one met before
            // the reader ends is kept.
            furthest = std::max(furthest, read_position(file()).value_or(0));
        }
        reader.join();
        // Makes sure that the test tested something: had the reader passed half of the file by the
        // time of the stop, the next check would prove little.
        QVERIFY2(at_stop < (1LL << 27), "the whole file was read before the stop was asked");
        // Qt reads ahead in blocks of 16 KiB.
        QVERIFY2(furthest - at_stop < (1LL << 20),
                 qPrintable(QStringLiteral("read on from %1 to %2 bytes after the stop request")
                                .arg(at_stop)
                                .arg(furthest)));
        // An interrupted reading yields no entries, and it must not be taken for an unreadable
        // file, which would be moved aside.
        QVERIFY(history.entries().empty());
        // Nothing read, nothing moved aside.
        QCOMPARE(std::filesystem::file_size(file()), std::uintmax_t{1} << 28);
        QVERIFY(!std::filesystem::exists(aside(1)));
    }

    // The torn line has no line end, so writing straight after it would join the two and spoil the
    // new reading as well. The append first ends the torn line, which stays in the file as a bad
    // one and is skipped by the next start.
    void append_never_glues_onto_a_torn_line() {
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
                                                "2026-12-16T10:00:30Z,19.9\n"
                                                "2026-12-16T12:00:00Z,19.5,USD\n"));
        SpendHistory again(file());
        again.open(NOW);
        QCOMPARE(again.entries().size(), std::size_t{2});
        QCOMPARE(again.entries()[1].balance, 19.5);
    }

    void a_reading_is_written_by_the_writer_in_order() {
        // The settings file reaches a disk that holds it at the door: the readings handed in
        // behind it wait, and the one recording them does not.
        std::promise<void> door;
        // A shared future can be copied, which the function object needs to be stored in the
        // writer.
        std::shared_future<void> opened = door.get_future().share();
        auto writer = std::make_shared<OrderedFileWriter>(
            [opened](const std::filesystem::path& path, const std::string& bytes,
                     const ReplaceOptions&) {
                opened.wait();
                write_file(path, bytes);
            });
        const auto settings = file().parent_path() / "settings.json";
        // This write goes first and blocks the writer until the door opens. The history's lines
        // wait behind it in the same queue.
        writer->write(settings, "{}");
        SpendHistory history(file(), writer);
        history.open(NOW);
        history.append({NOW - 1h, 12.5, "USD"});
        history.append({NOW, 12.25, "USD"});
        // Both readings are in memory at once while the file does not exist yet: append() hands
        // over the line and returns.
        QCOMPARE(history.entries().size(), std::size_t{2});
        QVERIFY(!std::filesystem::exists(file()));

        // From here the writer may go on. Only after wait_until_written() are both files complete
        // and fit to be read.
        door.set_value();
        writer->wait_until_written();
        QCOMPARE(read_file(settings), std::string("{}"));
        QCOMPARE(read_file(file()), std::string("time,balance,currency,account\n"
                                                "2026-12-16T11:00:00Z,12.5,USD\n"
                                                "2026-12-16T12:00:00Z,12.25,USD\n"));
    }

    void a_short_write_leaves_no_half_line() {
        SpendHistory history(file());
        history.open(NOW);
        history.append({NOW - 1h, 20.0, "USD"});
        const std::string before = read_file(file());
        {
            // The new line takes 31 bytes and only 10 more fit, so the write breaks off inside the
            // time. The part that got through has to be taken off again, for the file to equal
            // what it was before.
            const FileSizeLimit full_disk(before.size() + 10);
            history.append({NOW, 19.25, "USD"});
        }
        QCOMPARE(read_file(file()), before);
    }

    void a_short_trim_keeps_the_whole_file() {
        const std::string text =
            "time,balance,currency\n"
            "2026-09-01T00:00:00Z,30,USD\n"
            "2026-11-01T00:00:00Z,25,USD\n"
            "2026-12-16T10:00:00Z,20,USD\n"
            "2026-12-16T11:00:00Z,19,USD\n";
        write_file(file(), text);
        SpendHistory history(file());
        {
            // The new header takes 30 of the 40 bytes, so the trimmed text fails within its first
            // reading. The old file must survive that, which rules out emptying it before the new
            // text is complete.
            const FileSizeLimit full_disk(40);
            history.open(NOW);
        }
        // The trim still counts in memory: the September reading is gone there, while the file
        // keeps it for a later start to drop.
        QCOMPARE(history.entries().size(), std::size_t{3});
        QCOMPARE(read_file(file()), text);
    }

    void unreadable_file_is_moved_aside_data() {
        QTest::addColumn<QByteArray>("text");
        // No row here has a good reading or a mark, and each has some other line. That sets them
        // apart from a bare header, which stays in place.
        QTest::newRow("garbage") << QByteArray("\x01\xff zz\nnot,a,line\n");
        QTest::newRow("balance not a number")
            << QByteArray("time,balance,currency\n2026-12-16T10:00:00Z,1e999,USD\n");
        // A balance of 0 is not accepted as a reading, so this file has none.
        QTest::newRow("balance of nothing")
            << QByteArray("time,balance,currency\n2026-12-16T10:00:00Z,0,USD\n");
        QTest::newRow("no currency")
            << QByteArray("time,balance,currency\n2026-12-16T10:00:00Z,5\n");
        // The length is given because the bytes are zeros: without it the text would end at the
        // first one and be empty.
        QTest::newRow("binary") << QByteArray("\0\0\0\n", 4);
    }

    void unreadable_file_is_moved_aside() {
        QFETCH(QByteArray, text);
        write_file(file(), text.toStdString());
        SpendHistory history(file());
        history.open(NOW);
        QVERIFY(history.entries().empty());
        QVERIFY(!std::filesystem::exists(file()));
        // The copy keeps the exact bytes, so nothing is lost even where the program could not make
        // sense of it.
        QCOMPARE(read_file(aside(1)), text.toStdString());

        // The name is free after the move, so the next reading starts a new file with its own
        // header.
        history.append({NOW, 3.0, "USD"});
        QCOMPARE(read_file(file()),
                 std::string("time,balance,currency,account\n2026-12-16T12:00:00Z,3,USD\n"));
    }

    // Its readings are good but older than the clock by more than the kept span: they are the
    // newest there are, so they stay, and one bad line among them does not set the file aside.
    void old_readings_with_a_bad_line_stay() {
        const std::string text =
            "time,balance,currency\n"
            "2026-08-01T00:00:00Z,30,USD\n"
            "not,a,line\n"
            "2026-08-02T00:00:00Z,29,USD\n";
        write_file(file(), text);
        SpendHistory history(file());
        history.open(NOW);
        // The newest of these is more than four months before NOW. Trimmed by the clock, both
        // would go and the history would be empty.
        QCOMPARE(history.entries().size(), std::size_t{2});
        QCOMPARE(read_file(file()), text);
        QVERIFY(!std::filesystem::exists(aside(1)));
    }

    // Such a thing is left alone: reading it would wait for a writer or never end.
    void what_is_not_a_file_is_neither_read_nor_written_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"folder", "pipe", "link to /dev/zero"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    void what_is_not_a_file_is_neither_read_nor_written() {
        QFETCH(QString, kind);
        if (kind == QLatin1String("folder")) {
            std::filesystem::create_directory(file());
        } else if (kind == QLatin1String("pipe")) {
            // Opening a pipe for reading normally blocks until something opens it for writing, so
            // a careless open() would hang the test here.
            QCOMPARE(::mkfifo(file().c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", file());
        }
        // symlink_status() does not follow the link, so the comparison at the end also notices a
        // link that was replaced by a plain file.
        const auto type = std::filesystem::symlink_status(file()).type();
        SpendHistory history(file());
        history.open(NOW);
        QVERIFY(history.entries().empty());
        history.append({NOW, 3.0, "USD"});
        // The reading is kept in memory for this run although it cannot be written.
        QCOMPARE(history.entries().size(), std::size_t{1});
        QVERIFY(std::filesystem::symlink_status(file()).type() == type);
        QVERIFY(!std::filesystem::exists(aside(1)));
    }

    void a_second_unreadable_file_keeps_the_first_copy() {
        write_file(file(), "first\n");
        SpendHistory(file()).open(NOW);
        write_file(file(), "second\n");
        // The name of the first copy is taken by now, so this file gets the suffix "-2" instead of
        // overwriting it.
        SpendHistory(file()).open(NOW);
        QCOMPARE(read_file(aside(1)), std::string("first\n"));
        QCOMPARE(read_file(aside(2)), std::string("second\n"));
    }

    // Each step: minutes after NOW, balance, currency, and whether a line is written.
    void unchanged_balance_is_written_once_an_hour_data() {
        QTest::addColumn<QList<QVariantList>>("steps");
        // The hour counts from the last line written, not from the last reading seen: those at 30
        // and 59 minutes do not put off the one at 60.
        QTest::newRow("unchanged for an hour") << QList<QVariantList>{{0, 10.0, "USD", true},
                                                                      {30, 10.0, "USD", false},
                                                                      {59, 10.0, "USD", false},
                                                                      {60, 10.0, "USD", true}};
        QTest::newRow("a change is written at once")
            << QList<QVariantList>{{0, 10.0, "USD", true}, {1, 9.99, "USD", true}};
        QTest::newRow("a change of currency is written at once")
            << QList<QVariantList>{{0, 10.0, "USD", true}, {1, 10.0, "CNY", true}};
        // A time before the last line is no wait of under an hour: were it taken as one, nothing
        // would be written until the clock had caught up.
        QTest::newRow("the clock set back is written at once")
            << QList<QVariantList>{{0, 10.0, "USD", true}, {-30, 10.0, "USD", true}};
        // The optional fifth value marks the entry as a new account's first. The balance is
        // unchanged after a minute, so the mark alone earns the line.
        QTest::newRow("a new account is written at once")
            << QList<QVariantList>{{0, 10.0, "USD", true}, {1, 10.0, "USD", true, true}};
    }

    void unchanged_balance_is_written_once_an_hour() {
        QFETCH(QList<QVariantList>, steps);
        SpendHistory history(file());
        history.open(NOW);
        // Starts at one for the header, which is written along with the first reading.
        std::size_t lines = 1;
        for (const QVariantList& step : steps) {
            const HistoryEntry entry{NOW + std::chrono::minutes(step[0].toInt()),
                                     step[1].toDouble(), step[2].toString().toStdString(),
                                     step.size() > 4 && step[4].toBool()};
            // record() tells whether it wrote a line. The count of line ends below checks that
            // answer against the file itself.
            QCOMPARE(history.record(entry), step[3].toBool());
            lines += step[3].toBool() ? 1 : 0;
        }
        const std::string text = read_file(file());
        QCOMPARE(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), lines);
    }

    void a_line_every_refresh_is_thinned_when_read() {
        std::string text = "time,balance,currency\n";
        // 240 readings half a minute apart run from 10:00:00 to 11:59:30. The balance falls to 19
        // at number 100, which is 10:50:00.
        for (int half_minute = 0; half_minute < 240; ++half_minute) {
            const int minute = half_minute / 2;
            text += "2026-12-16T" + std::to_string(10 + minute / 60) + ":" +
                    (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60) + ":" +
                    (half_minute % 2 == 0 ? "00" : "30") + "Z," +
                    (half_minute < 100 ? "20" : "19") + ",USD\n";
        }
        write_file(file(), text);
        SpendHistory history(file());
        history.open(NOW);
        // The same rule as for record() leaves three lines: the first, the change at 10:50, and
        // the unchanged balance an hour after that. From 10:00 to 10:50 no full hour passes, so
        // nothing between is kept.
        QCOMPARE(read_file(file()), std::string("time,balance,currency,account\n"
                                                "2026-12-16T10:00:00Z,20,USD\n"
                                                "2026-12-16T10:50:00Z,19,USD\n"
                                                "2026-12-16T11:50:00Z,19,USD\n"));
    }

    void daily_spend_never_mixes_currencies() {
        const std::vector<HistoryEntry> entries{
            {NOW - 5h, 100.0, "CNY"},
            {NOW - 4h, 30.0, "CNY"},  // ¥70
            {NOW - 3h, 20.0, "USD"},
            {NOW - 2h, 19.0, "USD"},  // $1
        };
        // The step from 30 yuan to 20 dollars is a smaller number but no spend. Each call sees
        // only the drops within its own currency: 20 - 19 = 1 and 100 - 30 = 70.
        QCOMPARE(daily_spend(entries, "USD", NOW, 1, 0s)[0].spend, 1.0);
        QCOMPARE(daily_spend(entries, "CNY", NOW, 1, 0s)[0].spend, 70.0);
    }

    void daily_spend_never_counts_a_switch_of_account() {
        std::vector<HistoryEntry> entries{
            {NOW - 3h, 50.0, "USD"},
            {NOW - 2h, 49.0, "USD"},  // $1
            {NOW - 1h, 20.0, "USD"},  // another account's balance: no spend
            {NOW, 19.5, "USD"},       // $0.50
        };
        entries[2].new_account = true;
        // The sum is 1 + 0.5. Counting the step from 49 to 20 would add another 29.
        QCOMPARE(daily_spend(entries, "USD", NOW, 1, 0s)[0].spend, 1.5);
    }

    // A reading stamped after now (a clock set back since) is no spend of today.
    void daily_spend_leaves_out_drops_after_now() {
        const std::vector<HistoryEntry> entries{
            {NOW - 2h, 12.0, "USD"},
            {NOW - 1h, 10.0, "USD"},  // $2
            {NOW + 1h, 5.0, "USD"},
        };
        // The last reading is stamped 13:00 on the same day, so the day alone would let its drop
        // of 5 in; the comparison with now keeps it out.
        QCOMPARE(daily_spend(entries, "USD", NOW, 1, 0s)[0].spend, 2.0);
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
        const auto days = daily_spend(entries, "USD", NOW, 3, 0s);
        QCOMPARE(days.size(), std::size_t{3});
        // The days come oldest first, and the last one starts at today's midnight, twelve hours
        // before NOW.
        QVERIFY(days[2].day_start == NOW - 12h);
        QCOMPARE(days[0].spend, 1.0);
        QCOMPARE(days[1].spend, 1.0);
        // The fall from 40 to 37.5 counts from the topped-up balance, not from the 28 before it.
        QCOMPARE(days[2].spend, 2.5);

        // Eleven hours east of UTC, 13:00 UTC on the 14th is midnight of the 15th.
        const auto east = daily_spend(entries, "USD", NOW, 3, 11h);
        QCOMPARE(east[0].spend, 0.0);
        // Both drops of 1 now fall on the 15th, at local 00:00 and 17:00, so the 14th is left with
        // none. The drop of 2.5 stays on the 16th, at 21:00.
        QCOMPARE(east[1].spend, 2.0);
        QCOMPARE(east[2].spend, 2.5);
    }

    // The tail: from the file's end back to the first reading before `since`, that one included,
    // whatever the lines around them; the file stays as it was.
    void the_tail_is_read_from_the_end_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<double>>("balances");

        const QByteArray header("time,balance,currency,account\n");
        // An empty text stands for no file at all: the test then writes nothing, and the tail must
        // come back empty.
        QTest::newRow("no file") << QByteArray() << QList<double>{};
        QTest::newRow("header alone") << header << QList<double>{};
        // `since` is 06:00. The reading at 05:00 is the first before it and gives the balance that
        // the period starts from; the one at 04:00 is not needed. Currencies are not filtered
        // here.
        QTest::newRow("back to the first before since")
            << header +
                   "2026-12-16T04:00:00Z,30,USD\n2026-12-16T05:00:00Z,29,USD\n"
                   "2026-12-16T07:00:00Z,28,USD\n2026-12-16T11:00:00Z,27,CNY\n"
            << QList<double>{29, 28, 27};
        QTest::newRow("all after since") << header + "2026-12-16T07:00:00Z,28,USD\n"
                                         << QList<double>{28};
        // The bad line does not end the search backwards: 28, which lies before it, is still
        // found.
        QTest::newRow("CRLF, a bad line and a torn last line")
            << header +
                   "2026-12-16T07:00:00Z,28,USD\r\nnot a reading\r\n"
                   "2026-12-16T08:00:00Z,27,USD\r\n2026-12-16T09:00:00Z,26,U"
            << QList<double>{28, 27};
        QTest::newRow("a last line without its line end, but whole")
            << header + "2026-12-16T07:00:00Z,28,USD\n2026-12-16T08:00:00Z,27,USD"
            << QList<double>{28, 27};
        // The search backwards meets no line end in the first megabyte of the file, and the
        // reading already found must still come back.
        QTest::newRow("no line break for a megabyte before the readings")
            << QByteArray(1 << 20, 'x') + "\n2026-12-16T08:00:00Z,27,USD\n"
            << QList<double>{27};
    }

    void the_tail_is_read_from_the_end() {
        QFETCH(QByteArray, text);
        QFETCH(QList<double>, balances);
        if (!text.isEmpty()) {
            write_file(file(), text.toStdString());
        }

        const auto tail = read_history_tail(file(), NOW - 6h);

        QList<double> read;
        for (const HistoryEntry& entry : tail) {
            read.append(entry.balance);
        }
        QCOMPARE(read, balances);
        // Unlike open(), reading the tail changes nothing, even where there are bad or torn lines.
        if (!text.isEmpty()) {
            QCOMPARE(read_file(file()), text.toStdString());
        }
    }

    // Lines across many blocks of the reader, each read once and in order.
    void a_long_tail_crosses_the_reader_blocks() {
        std::string text = "time,balance,currency,account\n";
        // 7 hours at a reading every 10 s: some 100 KiB.
        const int count = 7 * 360;
        for (int i = 0; i < count; ++i) {
            // Each balance is one less than the one before, so a line lost, doubled or out of
            // order at a block's edge would show as a wrong step.
            text += history_line(NOW - std::chrono::seconds(10 * (count - 1 - i)), 5000.0 - i);
        }
        write_file(file(), text);
        const auto tail = read_history_tail(file(), NOW - 6h);
        // Six hours hold 2160 steps of ten seconds, so 2161 readings with both ends, and one more
        // from before `since`.
        QCOMPARE(tail.size(), std::size_t{6 * 360 + 2});
        QVERIFY(tail.front().at < NOW - 6h);
        QVERIFY(tail.back().at == NOW);
        for (std::size_t i = 1; i < tail.size(); ++i) {
            QCOMPARE(tail[i].balance, tail[i - 1].balance - 1.0);
        }
    }

    // A reading not worth a line still says when the balance was read, by the file's time.
    void a_reading_without_a_line_marks_the_file_time() {
        auto writer = std::make_shared<OrderedFileWriter>();
        SpendHistory history(file(), writer);
        history.open(NOW);
        history.record({NOW - 1h, 12.5, "USD"});
        // The writer has to finish before the file is read for comparison, or the text could be
        // that of an empty or missing file.
        writer->wait_until_written();
        const std::string text = read_file(file());
        // Forty minutes after the line with the same balance, nothing is written.
        QVERIFY(!history.record({NOW - 20min, 12.5, "USD"}));
        // The reading's time goes to the file's modification time instead, through the same
        // writer, so it too has to be waited for.
        history.mark_read(NOW - 20min);
        writer->wait_until_written();
        QCOMPARE(read_file(file()), text);
        QVERIFY(history_file_time(file()) == NOW - 20min);
        // A missing file gives no time rather than an error.
        QVERIFY(!history_file_time(file().string() + ".missing"));
    }

  private:
    // Builds a line in the file's format with Qt's own date formatting, so that the input does not
    // depend on the code being tested. The time is written in UTC and cut to whole seconds.
    static std::string time_line(Clock::time_point at, double balance) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
        return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
                   .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
                   .toStdString() +
               "," + QByteArray::number(balance).toStdString() + ",USD\n";
    }
    // The path of a file moved aside: the first copy has ".unreadable" after the full name, the
    // second ".unreadable-2". The number starts at 2, so `copy` 1 has none.
    std::filesystem::path aside(int copy) const {
        std::string name = file().string();
        name.append(".unreadable");
        if (copy > 1) {
            name.append("-").append(std::to_string(copy));
        }
        return name;
    }
    std::filesystem::path file() const {
        return std::filesystem::path(dir_.path().toStdString()) / HISTORY_FILE;
    }
    // Removes the folder and what is left in it when the test object goes.
    QTemporaryDir dir_;
};

}  // namespace quillmere

// No test here needs widgets or an event loop, so this main creates no application object.
QTEST_APPLESS_MAIN(quillmere::TestSpendHistory)
#include "test_spend_history.moc"
