#include "history/history_window.h"
#include "refresh/refresh_test_settings.h"
#include "settings_view/settings_window.h"
#include "support/companion_probe.h"
#include "support/file_text.h"
#include "support/recording_notifier.h"
#include "support/recording_tray.h"
#include "support/window_probe.h"
#include "tray/desktop_companion.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include <ctime>
#include <memory>

namespace quillmere {

using namespace testing;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;

// 2026-12-16T12:00:00Z
const Clock::time_point DEC_16_NOON{std::chrono::seconds(1797422400)};

ShownFigures figures_of(double balance) {
    ShownFigures figures;
    figures.configured = true;
    figures.balance = balance;
    figures.percent = (20.0 - balance) / 20.0 * 100.0;
    figures.bought = 20.0;
    return figures;
}

// The companion as the window builds it, over a recording tray, the test's clock and a history
// file of the test's own, written at once.
struct CompanionBench {
    explicit CompanionBench(const QTemporaryDir& dir)
        : file(std::filesystem::path(dir.path().toStdString()) / HISTORY_FILE) {
        clock->set(DEC_16_NOON);
    }
    DesktopCompanion& start(double balance) {
        companion =
            std::make_unique<DesktopCompanion>(TrayActions{}, std::make_shared<RecordingNotifier>(),
                                               tray, file, clock, figures_of(balance));
        return *companion;
    }

    std::filesystem::path file;
    std::shared_ptr<RecordingTray> tray = std::make_shared<RecordingTray>();
    std::shared_ptr<FakeWallClock> clock = std::make_shared<FakeWallClock>();
    std::unique_ptr<DesktopCompanion> companion;
};

// The file's last line, read from its end only: it may be large.
std::string last_line(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    in.seek(std::max<qint64>(0, in.size() - 200));
    const QByteArray tail = in.readAll();
    const qsizetype start = tail.lastIndexOf('\n', tail.size() - 2);
    return tail.mid(start + 1).toStdString();
}

void save_form(Quillmere& window, const QString& user, const QString& token,
               const QString& amount) {
    window.show_settings();
    type_into(find<QLineEdit>(window, "user_entry"), user);
    type_into(find<QLineEdit>(window, "token_entry"), token);
    type_into(find<QLineEdit>(window, "budget_entry"), amount);
    QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
}

}  // namespace

class TestCompanionHistory : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
        QVERIFY(dir_.isValid());
    }

    void init() {
        for (const auto& left : std::filesystem::directory_iterator(dir_.path().toStdString())) {
            std::filesystem::remove(left.path());
        }
    }

    // Three days after the last reading, with every read failing: no pace from back then, and
    // an age that says which day it is from.
    void figures_say_how_old_they_are() {
        CompanionBench bench(dir_);
        write_file(bench.file,
                   "time,balance,currency\n"
                   "2026-12-13T18:00:00Z,13.85,USD\n"
                   "2026-12-13T19:00:00Z,12.5,USD\n");
        DesktopCompanion& companion = bench.start(12.5);
        CompanionProbe(companion).wait_for_history();
        // The tray looks for its place from the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(companion.forecast(), QStringLiteral("no recent data"));
        QVERIFY2(
            bench.tray->tooltip.endsWith(QStringLiteral("\nno recent data\nupdated 13 Dec 19:00")),
            qPrintable(bench.tray->tooltip));

        companion.refresh_failed(figures_of(12.5));
        QVERIFY(bench.tray->tooltip.endsWith(
            QStringLiteral("\nread 13 Dec 19:00 · offline since 12:00")));
        bench.clock->set(DEC_16_NOON + 24h);
        companion.refresh_failed(figures_of(12.5));
        QVERIFY(bench.tray->tooltip.endsWith(
            QStringLiteral("\nread 13 Dec 19:00 · offline since 16 Dec 12:00")));

        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral(":/i18n/quillmere_zh_CN.qm")));
        QCoreApplication::installTranslator(&chinese);
        companion.refresh_failed(figures_of(12.5));
        const QString tooltip = bench.tray->tooltip;
        QCoreApplication::removeTranslator(&chinese);
        QVERIFY2(
            tooltip.endsWith(QStringLiteral("读取于 12月13日 19:00 · 自 12月16日 12:00 起离线")),
            qPrintable(tooltip));
    }

    // Readings taken while the history file is still being read reach it when the program
    // closes, whether the file was read to its end or its reading was stopped; so does a switch
    // of account saved after them without a balance read.
    void closing_writes_every_reading_taken_data() {
        QTest::addColumn<bool>("long_file");
        QTest::addColumn<bool>("switched");
        QTest::newRow("a short file") << false << false;
        // 256 MiB without a line break (sparse): its reading is stopped by the closing.
        QTest::newRow("a file still being read") << true << false;
        QTest::newRow("a short file, then a switch") << false << true;
        QTest::newRow("a file still being read, then a switch") << true << true;
    }

    void closing_writes_every_reading_taken() {
        QFETCH(bool, long_file);
        QFETCH(bool, switched);
        CompanionBench bench(dir_);
        if (long_file) {
            QFile out(QString::fromStdString(bench.file.string()));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.resize(qint64{1} << 28));
        } else {
            write_file(bench.file, "time,balance,currency\n2026-12-16T11:00:00Z,13,USD\n");
        }
        DesktopCompanion& companion = bench.start(13.0);
        // No event is handled: the file's readings have not been taken in yet.
        companion.result_applied(figures_of(12.0), true);
        if (switched) {
            companion.account_switched(figures_of(20.0), false);
        }
        bench.companion.reset();
        QCOMPARE(last_line(bench.file), std::string(switched ? "2026-12-16T12:00:00Z,,,new\n"
                                                             : "2026-12-16T12:00:00Z,12,USD\n"));
    }

    // A month of readings, two starts with the clock 100 days ahead that each take a reading,
    // then one with the clock set right: the month's spend is all there.
    void a_clock_far_ahead_takes_no_history() {
        CompanionBench bench(dir_);
        std::string text = "time,balance,currency\n";
        for (int day = 0; day < 30; ++day) {
            text += "2026-" + std::string(day < 15 ? "11-" : "12-") +
                    QStringLiteral("%1")
                        .arg(day < 15 ? day + 17 : day - 14, 2, 10, QChar('0'))
                        .toStdString() +
                    "T12:00:00Z," + QByteArray::number(19.0 - 0.1 * day).toStdString() + ",USD\n";
        }
        write_file(bench.file, text);
        double balance = 16.0;
        for (const Clock::time_point at :
             {DEC_16_NOON + std::chrono::days(100), DEC_16_NOON + std::chrono::days(100) + 1h}) {
            bench.clock->set(at);
            DesktopCompanion& companion = bench.start(balance + 0.1);
            CompanionProbe(companion).wait_for_history();
            companion.result_applied(figures_of(balance), true);
            bench.companion.reset();
            balance -= 0.1;
        }

        bench.clock->set(DEC_16_NOON + 1h);
        DesktopCompanion& companion = bench.start(balance + 0.1);
        CompanionProbe(companion).wait_for_history();
        companion.show_history(nullptr);
        QWidget* history = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("history_window")) {
                history = widget;
            }
        }
        QVERIFY(history != nullptr);
        QTest::mouseClick(find<QPushButton>(*history, "history_month"), Qt::LeftButton);
        QCOMPARE(find<QWidget>(*history, "history_chart")->accessibleDescription(),
                 QStringLiteral("30 days, spent $2.90"));
    }

    // "Save & Fetch" with another account's token: its balance is a new stretch, never spend;
    // the $1.00 spent before is the first account's.
    void a_switch_of_account_is_not_spend_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("spent");
        QTest::addColumn<QString>("forecast");
        QTest::addColumn<std::string>("line");
        QTest::newRow("another token")
            << "sk-other-token"
            << "ada"
            << "7 days, spent $1.00"
            << "not enough data yet" << std::string("2026-12-15T14:00:00Z,20,USD,new\n");
        QTest::newRow("another user")
            << "sk-test-token"
            << "grace"
            << "7 days, spent $1.00"
            << "not enough data yet" << std::string("2026-12-15T14:00:00Z,20,USD,new\n");
        // The same account saved again: the drop is its own spend.
        QTest::newRow("the same account")
            << "sk-test-token"
            << "ada"
            << "7 days, spent $31.00"
            << "≈ 1 h 17 min left at $15.50/h" << std::string("2026-12-15T14:00:00Z,20,USD\n");
    }

    void a_switch_of_account_is_not_spend() {
        QFETCH(QString, token);
        QFETCH(QString, user);
        QFETCH(QString, spent);
        QFETCH(QString, forecast);
        QFETCH(std::string, line);
        WindowFixture fixture;
        Quillmere& window = start_idle(
            fixture,
            {{"current_balance", 51.0}, {"starting_balance", 51.0}, {"spend_allocation", 100.0}});
        CompanionProbe(WindowProbe(window).companion()).wait_for_history();
        fixture.clock->advance_ms(60LL * 60 * 1000);
        fixture.refresh_to(50.0);

        fixture.clock->advance_ms(60LL * 60 * 1000);
        fixture.service->set_balance({true, "Valid", 20.0, "USD"});
        save_form(window, user, token, QStringLiteral("100"));
        fixture.finish_refreshes();

        QCOMPARE(WindowProbe(window).companion().forecast(), forecast);
        WindowProbe(window).companion().show_history(&window);
        QCOMPARE(find<QWidget>(window, "history_chart")->accessibleDescription(), spent);
        fixture.wait_for_writes();
        QCOMPARE(last_line(std::filesystem::path(fixture.dir.path().toStdString()) / HISTORY_FILE),
                 line);
    }

    // "Save & Fetch" with another account's token while its balance cannot be read, then a
    // restart: the new account's first reading, read before or after the file, is still its
    // first, so the $1.00 of the first account is all the spend.
    void a_switch_without_a_balance_outlasts_a_restart_data() {
        QTest::addColumn<bool>("file_first");
        QTest::newRow("the file read first") << true;
        QTest::newRow("the balance read first") << false;
    }

    void a_switch_without_a_balance_outlasts_a_restart() {
        QFETCH(bool, file_first);
        WindowFixture first;
        Quillmere& window = start_idle(
            first,
            {{"current_balance", 51.0}, {"starting_balance", 51.0}, {"spend_allocation", 100.0}});
        CompanionProbe(WindowProbe(window).companion()).wait_for_history();
        first.clock->set(first.clock->now() + 1h);
        first.service->set_balance({true, "Valid", 50.0, "USD"});
        window.refresh_balance(true);
        first.finish_refreshes();
        first.clock->set(first.clock->now() + 1h);
        first.service->set_balance({true, "Key valid (balance fetch failed)", 0.0, "USD"});
        save_form(window, QStringLiteral("ada"), QStringLiteral("sk-other-token"),
                  QStringLiteral("100"));
        first.finish_refreshes();
        window.close();
        const auto history_of = [](const WindowFixture& fixture) {
            return std::filesystem::path(fixture.dir.path().toStdString()) / HISTORY_FILE;
        };

        WindowFixture second;
        second.write_settings_file(first.read_settings_file());
        write_file(history_of(second), read_file(history_of(first)));
        second.credentials->token = first.credentials->token;
        second.clock->set(first.clock->now() + 1h);
        second.service->set_balance({true, "Valid", 20.0, "USD"});
        Quillmere& again = second.start();
        DesktopCompanion& companion = WindowProbe(again).companion();
        if (file_first) {
            CompanionProbe(companion).wait_for_history();
            second.finish_refreshes();
        } else {
            second.finish_refreshes();
            CompanionProbe(companion).wait_for_history();
        }
        QCOMPARE(companion.forecast(), QStringLiteral("not enough data yet"));
        companion.show_history(&again);
        QCOMPARE(find<QWidget>(again, "history_chart")->accessibleDescription(),
                 QStringLiteral("7 days, spent $1.00"));
        second.wait_for_writes();
        QCOMPARE(last_line(history_of(second)), std::string("2026-12-15T15:00:00Z,20,USD,new\n"));
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace quillmere

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(quillmere_translations);
    quillmere::TestCompanionHistory test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_companion_history.moc"
