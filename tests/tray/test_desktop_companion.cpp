/*
 * Drives the window with a fake balance service, a clock set by hand and recorders for
 * notifications, tray, browser and error boxes, then checks what reaches the user beside the
 * window itself. A typical case builds a WindowFixture, starts the window, lets the start-up
 * refresh end, then moves the clock, sets the next balance, refreshes and compares tooltip, ring,
 * notices, history file or chart. The order matters: files and service answers must be in place
 * before the step that reads them, and pending refreshes and writes must be finished before
 * anything is compared. A few cases leave the window out and work a TrayIndicator directly against
 * a recording tray. Percentages follow from 20 bought, so a balance of 3.0 means 17 of 20 spent,
 * or 85 %.
 */
#include "history/history_window.h"
#include "history/spend_history.h"
#include "refresh/refresh_test_settings.h"
#include "support/companion_probe.h"
#include "support/file_text.h"
#include "support/window_probe.h"
#include "tray/tray_icon_image.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <ctime>

namespace quillmere {

using namespace testing;

namespace {

// 20 bought; the start-up refresh brings back 12.5 (37.5 % used, under the threshold of 80).
void refresh_to(WindowFixture& fixture, double balance, const char* currency = "USD") {
    // The answer has to be set before the refresh asks for it, and the window's figures are worth
    // checking only once finish_refreshes() has returned.
    fixture.service->set_balance({true, "Valid", balance, currency});
    fixture.window().refresh_balance(true);
    fixture.finish_refreshes();
}

// Takes a whole result, so that a case can also play a failure, or a success that carries no
// usable balance, which refresh_to() cannot express.
void refresh_with(WindowFixture& fixture, const BalanceResult& result) {
    fixture.service->set_balance(result);
    fixture.window().refresh_balance(true);
    fixture.finish_refreshes();
}

// The notifications of the budget alert, without those of a top-up, a run-out or the account.
std::vector<std::pair<QString, QString>> crossings(const RecordingNotifier& notifier) {
    // Each entry is a title and its text. The order of sending is kept, so index 0 is the first
    // crossing of the case and index 1 the second.
    std::vector<std::pair<QString, QString>> told;
    for (const auto& notice : notifier.sent) {
        // The two warning signs at the start of the title are what sets budget notices apart. A
        // budget title with another sign would drop out of every count made here.
        if (notice.first.startsWith(QStringLiteral("⚠️")) ||
            notice.first.startsWith(QStringLiteral("🚨"))) {
            told.push_back(notice);
        }
    }
    return told;
}

// Lets the history file be read and the tray look for its place, as the event loop would.
void settle(Quillmere& window) {
    // The history comes first and the event loop second, so that whatever the finished read has
    // queued is also handled before a case looks at the tray or the forecast.
    CompanionProbe(WindowProbe(window).companion()).wait_for_history();
    QCoreApplication::processEvents();
}

// A configured window over `settings` whose start-up refresh fails.
Quillmere& start_offline(WindowFixture& fixture, const SettingsMap& settings) {
    // Settings and answer are both laid down before start(), because the window reads its settings
    // and sends its first refresh as it starts.
    fixture.write_settings_file(settings.dump());
    fixture.service->set_balance({false, "Network error - check your internet connection"});
    Quillmere& window = fixture.start();
    fixture.finish_refreshes();
    settle(window);
    return window;
}

// A point in the middle of the tray ring's width at 64 px, `degrees` clockwise from twelve.
QPoint on_ring(double degrees) {
    // Degrees start at twelve o'clock, so x takes the sine and y the negative cosine, as y grows
    // downwards in an image. The centre is (32, 32) and the radius 26.5: 200 degrees gives 32 -
    // 9.06 and 32 + 24.90, cut to the pixel (22, 56). A share of p percent fills p * 3.6 degrees,
    // which is how the cases choose points inside or outside the filled part.
    const double radians = degrees * M_PI / 180.0;
    return {static_cast<int>(32 + 26.5 * std::sin(radians)),
            static_cast<int>(32 - 26.5 * std::cos(radians))};
}

// The text must match exactly. A null result means there is no such entry, so a caller that isn't
// sure of the label has to check before using it.
QAction* menu_entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Gives null as long as the window has no child of that name, so a case opens the History window
// before asking for its chart.
QWidget* history_chart(Quillmere& window) {
    return window.findChild<QWidget*>(QStringLiteral("history_chart"));
}

// The object name "stat_box" does not single out one box, so the accessible name decides. A change
// to that name makes this return null.
QWidget* live_balance_box(Quillmere& window) {
    for (QFrame* box : window.findChildren<QFrame*>(QStringLiteral("stat_box"))) {
        if (box->accessibleName() == QStringLiteral("Live Balance")) {
            return box;
        }
    }
    return nullptr;
}

// What a screen reader reads as the widget's description.
QString description_of(QWidget* widget) {
    // Asks the accessibility interface and not the widget's property, so the text is the one
    // handed to assistive technology. A widget without an interface gives an empty string, which
    // then fails the comparison.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Description) : QString();
}

// The menu is looked up among the application's top-level widgets because it is no child of the
// window. The cast is unchecked, so the name "tray_menu" must stay reserved for a QMenu.
QMenu* tray_menu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("tray_menu")) {
            return static_cast<QMenu*>(widget);
        }
    }
    return nullptr;
}

// Goes through QAction::trigger(), which does nothing on a disabled entry, so a case using this
// also depends on the entry being enabled.
void trigger(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    // QFAIL marks the case as failed but returns from this helper only; the calling case carries
    // on with its next line.
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
}

// The file lies in the fixture's own directory, so each fixture starts without a history unless
// the case writes one before start().
std::filesystem::path history_file(const WindowFixture& fixture) {
    return std::filesystem::path(fixture.dir.path().toStdString()) / HISTORY_FILE;
}

// New lines reach the file on the writer's thread.
std::string read_history(const WindowFixture& fixture) {
    // Without this wait the read could come before the last lines are on disk, and a comparison
    // would pass or fail by timing.
    fixture.wait_for_writes();
    return read_file(history_file(fixture));
}

}  // namespace

// Qt Test runs the private slots as cases. A slot ending in _data fills the table for the case of
// the same name, which then runs once per row and reads its columns with QFETCH; the names in
// addColumn and QFETCH must therefore agree.
class TestDesktopCompanion : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Clock times in tooltips are local: the test's clock reads 12:00 at the start.
        qputenv("TZ", "UTC");
        // Makes the C library take up the new TZ value. It is done once before the first case, so
        // that every expected clock time further down can be written in UTC.
        tzset();
    }

    // The notice belongs to the step from under 80 % to over it, not to being over it. Staying
    // above tells nothing more, and falling below arms the notice again.
    void threshold_crossing_is_told_once() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QVERIFY(fixture.notifier->sent.empty());

        refresh_to(fixture, 3.0);  // 85 %
        QCOMPARE(crossings(*fixture.notifier).size(), std::size_t{1});
        QCOMPARE(crossings(*fixture.notifier)[0].first, QStringLiteral("⚠️ Approaching limit"));
        QCOMPARE(crossings(*fixture.notifier)[0].second,
                 QStringLiteral("You have used 85.0% of your purchased amount (RED zone)."));

        // 2.9 is 85.5 % and the 2.8 below is 86 %: both are still over the threshold, so the
        // banner may come back but the count of notices must stay at one.
        refresh_to(fixture, 2.9);
        window.dismiss_alert();
        fixture.clock->advance_ms(61000);
        refresh_to(fixture, 2.8);  // more than 60 s after the dismissal: the banner is back
        QVERIFY(WindowProbe(window)._alert_shown());
        QCOMPARE(crossings(*fixture.notifier).size(), std::size_t{1});

        // 10.0 is 50 %, which ends the first crossing. Without this step the 95 % that follows
        // would be the same stay above the threshold and bring no second notice.
        refresh_to(fixture, 10.0);  // back under the line
        refresh_to(fixture, 1.0);   // and over it again: 95 %
        QCOMPARE(crossings(*fixture.notifier).size(), std::size_t{2});
        // The title depends on how far the share has gone: 85 % was told as approaching the limit,
        // 95 % gets the stronger wording.
        QCOMPARE(crossings(*fixture.notifier)[1].first,
                 QStringLiteral("⚠️ High Usage Warning"));
    }

    // The balance endpoint failing, or a result without a balance: the window keeps its figures,
    // and so does everything beside it.
    void an_unread_balance_is_no_reading_data() {
        // "ok" is the service's verdict on the key and not on the balance, so a row may be ok and
        // still bring no figure. "age" is the last line expected in the tooltip.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("age");
        QTest::newRow("balance fetch failed") << true << "Key valid (balance fetch failed)"
                                              << "updated 12:10";
        QTest::newRow("no balance info") << true << "Key valid (no balance info)"
                                         << "updated 12:10";
        // Only a result that is not ok counts as being offline. The first such result comes at
        // 12:20, ten minutes after the last reading, and that time is the one kept.
        QTest::newRow("service error") << false << "API error: HTTP 500"
                                       << "read 12:10 · offline since 12:20";
    }

    void an_unread_balance_is_no_reading() {
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(QString, age);
        WindowFixture fixture;
        const SettingsMap settings = configured_settings({{"currency", "CNY"}});
        fixture.write_settings_file(settings.dump());
        // The account is in yuan while the empty results below carry "USD" and 0.0. If one of them
        // were taken as a reading, currency and amount in the tooltip would both change.
        fixture.service->set_balance({true, "Valid", 12.5, "CNY"});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        settle(window);
        fixture.clock->advance_ms(10LL * 60 * 1000);
        refresh_to(fixture, 12.0, "CNY");
        // The state to compare with is taken after the reading of 12.00, which itself writes a
        // history line and settings. Taken earlier, the comparisons below would fail on that
        // legitimate change.
        const std::string history_before = read_history(fixture);
        const std::string settings_before = fixture.read_settings_file();
        // The read of 12.00 told that it runs out within the day; what follows tells nothing.
        const auto told_before = fixture.notifier->sent;

        // Three rounds, at 12:20, 12:30 and 12:40, show that repeating the result adds nothing and
        // that "offline since" stays at the first failure.
        for (int minutes = 0; minutes < 3; ++minutes) {
            fixture.clock->advance_ms(10LL * 60 * 1000);
            refresh_with(fixture, {ok, message.toStdString(), 0.0, "USD"});
        }
        QCOMPARE(fixture.notifier->sent, told_before);
        QCOMPARE(read_history(fixture), history_before);
        QCOMPARE(fixture.read_settings_file(), settings_before);
        // The pace comes from the two real readings: 12.5 at 12:00 and 12.0 at 12:10 make 0.50 in
        // ten minutes, or 3.00 an hour, and 12.00 at that pace lasts 4 hours.
        QCOMPARE(
            fixture.tray->tooltip,
            QStringLiteral("Quillmere — $12.00 CNY left of $20.00 CNY (40.0 % used)\n≈ 4 h 0 min "
                           "left at $3.00 CNY/h\n") +
                age);
        // 40 % fills the ring up to 144 degrees, so the point at 100 degrees lies in the filled
        // part and shows the colour for that share.
        QCOMPARE(fixture.tray->picture().pixelColor(on_ring(100)).name(),
                 QStringLiteral("#00d4ff"));
    }

    // Three starts in a row on the files the last one left, each with a switch of view after its
    // first read: what the desktop hears over all of them.
    void a_restart_is_not_a_crossing_data() {
        // "stored" is the balance in the settings file before the first start and "read" what the
        // service answers, which is not used where read_ok is false. "told" lists the titles heard
        // over all three starts together.
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("read_ok");
        QTest::addColumn<double>("read");
        QTest::addColumn<QStringList>("told");
        const QStringList nothing;
        QTest::newRow("85 % stored, every read failing") << 3.0 << false << 0.0 << nothing;
        QTest::newRow("all used up stored, every read failing") << 0.0 << false << 0.0 << nothing;
        QTest::newRow("85 % stored and read again") << 3.0 << true << 3.0 << nothing;
        // Both 95 % and 85 % are over the threshold of 80, so a lower share read after the start
        // is no new crossing.
        QTest::newRow("95 % stored, read at 85 %") << 1.0 << true << 3.0 << nothing;
        QTest::newRow("crossed while closed: told by the first read")
            << 10.0 << true << 3.0 << QStringList{QStringLiteral("⚠️ Approaching limit")};
        // From 50 % stored to 95 % read, the share passes through the range of the milder notice
        // as well, yet only the title for the share actually reached is told.
        QTest::newRow("crossed twice while closed: one notice")
            << 10.0 << true << 1.0 << QStringList{QStringLiteral("⚠️ High Usage Warning")};
    }

    void a_restart_is_not_a_crossing() {
        QFETCH(double, stored);
        QFETCH(bool, read_ok);
        QFETCH(double, read);
        QFETCH(QStringList, told);
        std::string settings_text = configured_settings({{"current_balance", stored}}).dump();
        QStringList heard;
        // Each round has a fixture of its own, with a new notifier and directory, so the settings
        // text is all that passes from one start to the next. A notice repeated by a later start
        // would appear twice in "heard".
        for (int start = 1; start <= 3; ++start) {
            WindowFixture fixture;
            fixture.write_settings_file(settings_text);
            if (read_ok) {
                fixture.service->set_balance({true, "Valid", read, "USD"});
            } else {
                fixture.service->set_balance(
                    {false, "Network error - check your internet connection"});
            }
            Quillmere& window = fixture.start();
            // The start shows the stored figures: nothing is news before the first read.
            QVERIFY2(fixture.notifier->sent.empty(), qPrintable(QString::number(start)));
            fixture.finish_refreshes();
            settle(window);
            // Going to the settings view and back must not make the window treat the same share as
            // a new crossing. The refreshes are finished afterwards, so that a late notice is
            // still counted.
            window.show_settings();
            window.show_dashboard();
            fixture.finish_refreshes();
            for (const auto& [title, text] : crossings(*fixture.notifier)) {
                heard.append(title);
            }
            // Has to be read while the fixture and its directory still exist. In the row stored at
            // 50 %, the first start saves the balance it read, and so the second and third start
            // over the threshold and stay silent.
            settings_text = fixture.read_settings_file();
        }
        QCOMPARE(heard, told);
    }

    // Going over the threshold and using up the whole amount are two separate steps, and each is
    // told once, even if the share never drops back in between.
    void reaching_the_whole_amount_is_told_once_more() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        refresh_to(fixture, 3.0);  // 85 %
        QCOMPARE(crossings(*fixture.notifier).size(), std::size_t{1});
        // A refresh never stores a balance of nothing left; a save does store what the service
        // answers for an account in debt, and below zero nothing is left.
        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        // The answer is changed after the settings view is opened and before the save, so that it
        // is the save that gets it. With -0.5 left, nothing of the 20 bought remains.
        fixture.service->set_balance({true, "Valid", -0.5, "USD"});
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        fixture.finish_refreshes();
        // Evaluates the alert once more by hand. The second call further down does so again with
        // nothing changed and must leave the count at two.
        window.check_alert();
        QCOMPARE(crossings(*fixture.notifier).size(), std::size_t{2});
        QCOMPARE(crossings(*fixture.notifier)[1].first, QStringLiteral("🚨 BUDGET EXCEEDED"));
        window.check_alert();
        QCOMPARE(crossings(*fixture.notifier).size(), std::size_t{2});
    }

    void tray_shows_the_stored_figures_from_the_start() {
        WindowFixture fixture;
        start_offline(fixture, configured_settings({{"current_balance", 3.0}}));  // 85 %
        QVERIFY(fixture.tray->shown);
        // The last line names no time of reading, since the 3.00 comes from the settings file and
        // no reading has succeeded in this run. It says only since when the service has been out
        // of reach.
        QCOMPARE(fixture.tray->tooltip,
                 QStringLiteral("Quillmere — $3.00 left of $20.00 (85.0 % used)\nnot enough "
                                "data yet\noffline since 12:00"));
        const QImage ring = fixture.tray->picture();
        // 85 % ends at 306 degrees. The point at 300 must have the colour of the filled part and
        // the one at 320 that of the empty track, which pins the end of the arc between them.
        QCOMPARE(ring.pixelColor(on_ring(300)).name(), QStringLiteral("#ff4d4d"));
        QCOMPARE(ring.pixelColor(on_ring(320)).name(), QStringLiteral("#1e3a5f"));
    }

    void tray_follows_each_result_data() {
        // Each point lies just short of the end of its arc: 20 % ends at 72 degrees, 60 % at 216
        // and 95 % at 342. A ring drawn noticeably too short would show the track colour there.
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<double>("degrees");  // a point of the ring inside the percent
        QTest::addColumn<QString>("ring");
        QTest::newRow("green") << 16.0 << "$16.00 left of $20.00 (20.0 % used)" << 60.0
                               << "#00ff88";
        QTest::newRow("orange") << 8.0 << "$8.00 left of $20.00 (60.0 % used)" << 200.0
                                << "#ffaa00";
        QTest::newRow("red") << 1.0 << "$1.00 left of $20.00 (95.0 % used)" << 330.0 << "#ff4d4d";
    }

    void tray_follows_each_result() {
        QFETCH(double, balance);
        QFETCH(QString, figures);
        QFETCH(double, degrees);
        QFETCH(QString, ring);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture, {{"current_balance", 17.0}});
        settle(window);
        fixture.clock->advance_ms(2LL * 60 * 1000);
        refresh_to(fixture, balance);
        // The line break at the end of the expected text makes sure that the figures are the whole
        // first line and not just its beginning.
        QVERIFY(fixture.tray->tooltip.startsWith(QStringLiteral("Quillmere — ") + figures + "\n"));
        QVERIFY(fixture.tray->tooltip.endsWith(QStringLiteral("\nupdated 12:02")));
        QCOMPARE(fixture.tray->picture().pixelColor(on_ring(degrees)).name(), ring);
    }

    // The age line has three states, gone through here in order: updated at the last reading, read
    // then and offline since the first failure, and updated again once a reading succeeds.
    void tray_tells_the_age_of_the_figure() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        QVERIFY(fixture.tray->tooltip.endsWith(QStringLiteral("\nupdated 12:00")));
        fixture.clock->advance_ms(60LL * 1000);
        refresh_with(fixture, {false, "Network error - check your internet connection"});
        // This second failure comes at 12:02, but the tooltip must still say 12:01, because the
        // time offline counts from the first failure in a row.
        fixture.clock->advance_ms(60LL * 1000);
        refresh_with(fixture, {false, "Network error - check your internet connection"});
        QVERIFY(
            fixture.tray->tooltip.endsWith(QStringLiteral("\nread 12:00 · offline since 12:01")));
        fixture.clock->advance_ms(60LL * 1000);
        refresh_to(fixture, 12.4);
        QVERIFY(fixture.tray->tooltip.endsWith(QStringLiteral("\nupdated 12:03")));
    }

    // Waking a day later without network: the figure is the last reading's, and both the tray
    // and what a screen reader reads of the Live Balance box say how old it is.
    void a_day_offline_says_when_the_figure_was_read() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);  // 12.5 at 12:00
        settle(window);
        fixture.clock->advance_ms(30LL * 60 * 1000);
        refresh_to(fixture, 12.0);
        fixture.clock->advance_ms(30LL * 60 * 1000);
        refresh_to(fixture, 11.5);
        QWidget* box = live_balance_box(window);
        // 12.5 at 12:00 and 11.5 at 13:00 make 1.00 an hour, so 11.5 left lasts 11 hours 30
        // minutes.
        QCOMPARE(description_of(box), QStringLiteral("≈ 11 h 30 min left at $1.00/h"));

        // One minute more than a day moves the clock to 13:01 on the next day. By then even the
        // newest reading is over 24 hours old, so no pace is given, and its time is shown with the
        // date.
        fixture.clock->advance_ms((24LL * 60 + 1) * 60 * 1000);
        refresh_with(fixture, {false, "Network error - check your internet connection"});
        QCOMPARE(description_of(box), QStringLiteral("no recent data"));
        QCOMPARE(fixture.tray->tooltip,
                 QStringLiteral("Quillmere — $11.50 left of $20.00 (42.5 % used)\nno recent "
                                "data\nread 15 Dec 13:00 · offline since 13:01"));

        // Back online, the next reading starts the figures afresh.
        fixture.clock->advance_ms(60LL * 1000);
        refresh_to(fixture, 11.0);
        QVERIFY(fixture.tray->tooltip.endsWith(QStringLiteral("\nupdated 13:02")));
        // The reading at 13:02 stands alone, as those of the day before no longer count, and a
        // single reading gives no pace.
        QCOMPARE(description_of(box), QStringLiteral("not enough data yet"));
    }

    void left_click_brings_the_window_back_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("raised");
        QTest::newRow("left click") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << false;
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
    }

    void left_click_brings_the_window_back() {
        QFETCH(int, reason);
        QFETCH(bool, raised);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        window.showMinimized();
        QVERIFY(window.isMinimized());
        // Makes sure that the window has hooked itself up to the tray before the click is played
        // by calling the handler directly.
        QVERIFY(fixture.tray->activated);
        fixture.tray->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
        // Only the plain left click may restore the window; after the other two it must still be
        // minimized.
        QCOMPARE(!window.isMinimized(), raised);
    }

    void a_tray_that_comes_up_later_gets_the_icon() {
        WindowFixture fixture;
        // Must be set before the window starts, or the icon would be shown at once and there would
        // be nothing left to wait for.
        fixture.tray->available = false;
        start_offline(fixture, configured_settings({{"current_balance", 8.0}}));
        QVERIFY(!fixture.tray->shown);
        QVERIFY(fixture.tray->tray_appeared);
        // The tray has to report itself available before it announces that it has appeared, as the
        // announcement makes the indicator look for it again.
        fixture.tray->available = true;
        fixture.tray->tray_appeared();
        QVERIFY(fixture.tray->shown);
        QVERIFY(fixture.tray->tooltip.startsWith(
            QStringLiteral("Quillmere — $8.00 left of $20.00 (60.0 % used)\n")));
        QCOMPARE(fixture.tray->picture().pixelColor(on_ring(200)).name(),
                 QStringLiteral("#ffaa00"));
    }

    void new_session_waits_for_an_account() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        settle(window);
        QAction* new_session = menu_entry(fixture.tray->menu, QStringLiteral("New Session"));
        QVERIFY(new_session != nullptr);
        QVERIFY(!new_session->isEnabled());
        // Nothing to refresh either.
        QVERIFY(!menu_entry(fixture.tray->menu, QStringLiteral("Refresh now"))->isEnabled());
        QCOMPARE(fixture.tray->tooltip, QStringLiteral("Quillmere — not set up yet"));
        // Triggering a disabled QAction does nothing. The check below accepts a settings file that
        // does not exist as well as one in which no session has started.
        new_session->trigger();
        QVERIFY(!fixture.settings_file_exists() ||
                !saved_settings(fixture).value("session_started", false));

        // The counterpart with a configured account shows that the two entries are not simply
        // disabled in every state.
        WindowFixture configured;
        Quillmere& tracking = start_idle(configured);
        settle(tracking);
        QVERIFY(menu_entry(configured.tray->menu, QStringLiteral("New Session"))->isEnabled());
        QVERIFY(menu_entry(configured.tray->menu, QStringLiteral("Refresh now"))->isEnabled());
    }

    // After a refused "Save & Fetch" the window says "Inactive" and no longer refreshes; the
    // tray says the same, and offers only what still does something.
    void a_refused_save_leaves_the_tray_unverified() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        QMenu* menu = fixture.tray->menu;
        QVERIFY(fixture.tray->tooltip.endsWith(QStringLiteral("\nupdated 12:00")));

        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        // The key is refused only now, after a good start at 12:00, so the tray has figures that
        // it must give up and not merely figures it never had.
        fixture.service->set_balance({false, "Invalid API key"});
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Inactive"));
        QCOMPARE(fixture.tray->tooltip, QStringLiteral("Quillmere — account not verified"));
        QCOMPARE(fixture.tray->picture(), tray_icon_image(0.0, 64, false));
        // Proves that the picture for an unverified account differs from a plain empty ring. If
        // the two were alike, the comparison above could not tell the states apart.
        QVERIFY(fixture.tray->picture() != tray_icon_image(0.0, 64));
        const QStringList still_useful = {QStringLiteral("History"),
                                          QStringLiteral("Open DeepSeek usage page"),
                                          QStringLiteral("Start at login"), QStringLiteral("Quit")};
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // Compares in both directions: entries on the list must be enabled and all others
                // disabled. An entry added to the menu therefore has to be sorted into one group
                // or the other here.
                QVERIFY2(action->isEnabled() == still_useful.contains(action->text()),
                         qPrintable(action->text()));
            }
        }

        // A save that is accepted brings the figures and the actions back.
        fixture.clock->advance_ms(60LL * 1000);
        fixture.service->set_balance({true, "Valid", 12.0, "USD"});
        // The save button is pressed again without opening the settings view anew. 12.0 left of 20
        // makes the 40 % expected in the ring.
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        fixture.finish_refreshes();
        QVERIFY(fixture.tray->tooltip.startsWith(
            QStringLiteral("Quillmere — $12.00 left of $20.00 (40.0 % used)\n")));
        QCOMPARE(fixture.tray->picture(), tray_icon_image(40.0, 64));
        QVERIFY(menu_entry(menu, QStringLiteral("Refresh now"))->isEnabled());
        QVERIFY(menu_entry(menu, QStringLiteral("New Session"))->isEnabled());
    }

    // Without a notification service the crossing still reaches the user: the tray asks for
    // attention until the window is next shown, however many refreshes come between.
    void an_unheard_crossing_holds_the_tray_until_the_window_is_shown() {
        WindowFixture fixture;
        // Set before the window starts, so that no notice of this case can be taken as delivered.
        fixture.notifier->service = false;
        Quillmere& window = start_idle(fixture);
        settle(window);
        // The user is at another window.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        // Activation is handled by the window system some time later, so the state is awaited. If
        // the window were still active at the crossing, the crossing would count as seen and the
        // tray would stay quiet.
        QTRY_VERIFY(!window.isActiveWindow());

        // Seven hours on, the drop to 85 % is a reading of its own, not a pace that runs out
        // within the day: the crossing is the one notice.
        fixture.clock->advance_ms(7LL * 60 * 60 * 1000);
        refresh_to(fixture, 3.0);  // 85 %
        // The notifier records the attempt even though it has no service, and the same notice then
        // goes out as a tray message. That is why both counts are one.
        QCOMPARE(fixture.notifier->sent.size(), std::size_t{1});
        QCOMPARE(fixture.tray->messages.size(), std::size_t{1});
        QCOMPARE(fixture.tray->messages[0].title, QStringLiteral("⚠️ Approaching limit"));
        QCOMPARE(fixture.tray->messages[0].text,
                 QStringLiteral("You have used 85.0% of your purchased amount (RED zone)."));
        QVERIFY(fixture.tray->attention);
        // The balance stays at 85 % through five more refreshes. They must neither end the call
        // for attention nor send another message, which the last check of the case confirms.
        for (int refresh = 0; refresh < 5; ++refresh) {
            fixture.clock->advance_ms(30LL * 1000);
            refresh_to(fixture, 3.0);
        }
        QVERIFY(fixture.tray->attention);

        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        // Activating the window is enough to end it: no refresh and no click on the banner is
        // needed.
        QVERIFY(!fixture.tray->attention);
        QCOMPARE(fixture.tray->messages.size(), std::size_t{1});
    }

    // Someone at the window sees its banner; a delivered notification needs no more either.
    void a_seen_crossing_asks_for_no_attention_data() {
        // Each row takes away one of the two conditions for asking: in the first the user is at
        // the window, in the second the notification has a service to deliver it.
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("at_the_window");
        QTest::newRow("no service, the window active") << false << true;
        QTest::newRow("a service, the window elsewhere") << true << false;
    }

    void a_seen_crossing_asks_for_no_attention() {
        QFETCH(bool, service);
        QFETCH(bool, at_the_window);
        WindowFixture fixture;
        fixture.notifier->service = service;
        Quillmere& window = start_idle(fixture);
        settle(window);
        // Declared outside the branch so that it stays open and active until the end of the case.
        // Inside the else block it would be gone before the refresh.
        QWidget elsewhere;
        if (at_the_window) {
            window.activateWindow();
            QTRY_VERIFY(window.isActiveWindow());
        } else {
            elsewhere.show();
            elsewhere.activateWindow();
            QTRY_VERIFY(!window.isActiveWindow());
        }
        fixture.clock->advance_ms(7LL * 60 * 60 * 1000);
        refresh_to(fixture, 3.0);
        QCOMPARE(fixture.notifier->sent.size(), std::size_t{1});
        // The crossing itself did happen, as the single notice above shows, so an empty message
        // list means that the tray was left alone on purpose.
        QVERIFY(fixture.tray->messages.empty());
        QVERIFY(!fixture.tray->attention);
    }

    // A tray that comes up while the crossing waits for the user is asked as it comes.
    void a_late_tray_is_asked_for_attention_still_wanted() {
        // The pointer is shared: the indicator works on the tray while the case changes it and
        // reads what was recorded.
        auto tray = std::make_shared<RecordingTray>();
        tray->available = false;
        TrayIndicator indicator(TrayActions{}, tray);
        // Lets the indicator look for the tray once while there is none, so that it is already
        // waiting when the request comes.
        QCoreApplication::processEvents();
        indicator.ask_attention(QStringLiteral("⚠️ High Usage Warning"),
                                QStringLiteral("You are very close to your limit."));
        // With no tray there is nobody to show the message. The request is kept and sent when the
        // tray appears, exactly once.
        QVERIFY(tray->messages.empty());
        tray->available = true;
        tray->tray_appeared();
        QCOMPARE(tray->messages.size(), std::size_t{1});
        QVERIFY(tray->attention);
        indicator.end_attention();
        QVERIFY(!tray->attention);
    }

    // Every result and every alert evaluation updates the tray; it is sent only what changed,
    // and what it shows is still the latest.
    void tray_is_sent_only_what_changed() {
        auto tray = std::make_shared<RecordingTray>();
        TrayIndicator indicator(TrayActions{}, tray);
        QCoreApplication::processEvents();
        QVERIFY(tray->shown);
        // Coming up has already sent a picture and a tooltip, so the counts are compared with
        // these starting values and not with zero.
        const int icons = tray->icons_sent;
        const int tooltips = tray->tooltips_sent;

        indicator.update(41.2, QStringLiteral("A"));
        QCOMPARE(tray->icons_sent, icons + 1);
        QCOMPARE(tray->tooltips_sent, tooltips + 1);
        indicator.update(41.2, QStringLiteral("A"));
        // The percentage differs, but not enough to change the drawing. Comparing the numbers
        // alone would send a needless icon here.
        indicator.update(41.2001, QStringLiteral("A"));  // the same picture
        QCOMPARE(tray->icons_sent, icons + 1);
        QCOMPARE(tray->tooltips_sent, tooltips + 1);

        // Only the text changes here and only the share in the next update, which shows that
        // picture and tooltip are compared separately.
        indicator.update(41.2001, QStringLiteral("B"));
        QCOMPARE(tray->icons_sent, icons + 1);
        QCOMPARE(tray->tooltips_sent, tooltips + 2);
        indicator.update(80.0, QStringLiteral("B"));
        QCOMPARE(tray->icons_sent, icons + 2);
        QCOMPARE(tray->tooltips_sent, tooltips + 2);
        QCOMPARE(tray->picture(), tray_icon_image(80.0, 64));
        QCOMPARE(tray->tooltip, QStringLiteral("B"));
    }

    // A tray that comes up late gets the latest picture and tooltip, however many updates it
    // missed.
    void late_tray_gets_the_latest() {
        auto tray = std::make_shared<RecordingTray>();
        tray->available = false;
        TrayIndicator indicator(TrayActions{}, tray);
        QCoreApplication::processEvents();
        indicator.update(30.0, QStringLiteral("old"));
        // Nothing is queued while the tray is missing. The second update replaces the first, and
        // so a single icon is sent later and it is the one for 90 %.
        indicator.update(90.0, QStringLiteral("new"));
        QCOMPARE(tray->icons_sent, 0);
        tray->available = true;
        tray->tray_appeared();
        QVERIFY(tray->shown);
        QCOMPARE(tray->icons_sent, 1);
        QCOMPARE(tray->picture(), tray_icon_image(90.0, 64));
        QCOMPARE(tray->tooltip, QStringLiteral("new"));
    }

    void results_feed_history_and_forecast() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        QWidget* box = live_balance_box(window);
        QVERIFY(box != nullptr);
        // The start-up refresh has given one reading, 12.5 at 12:00, and a pace needs more than
        // that.
        QCOMPARE(box->toolTip(), QStringLiteral("not enough data yet"));

        fixture.clock->advance_ms(30LL * 60 * 1000);
        refresh_to(fixture, 12.0);
        fixture.clock->advance_ms(30LL * 60 * 1000);
        refresh_to(fixture, 11.5);
        QCOMPARE(box->toolTip(), QStringLiteral("≈ 11 h 30 min left at $1.00/h"));

        // A result with nothing left is not a reading of the history, and an unchanged balance
        // gets a line only once an hour.
        refresh_to(fixture, 0.0);
        // One minute short of the hour, at 13:59, the balance is still 11.5, so no fourth line is
        // due. Moving the clock any further could make the hourly line appear.
        fixture.clock->advance_ms(59LL * 60 * 1000);
        refresh_to(fixture, 11.5);
        // The lines have three fields under a header of four, as no account is written for these
        // readings. Times are in UTC and amounts without trailing zeros, so 12.0 is written as 12.
        QCOMPARE(read_history(fixture), std::string("time,balance,currency,account\n"
                                                    "2026-12-15T12:00:00Z,12.5,USD\n"
                                                    "2026-12-15T12:30:00Z,12,USD\n"
                                                    "2026-12-15T13:00:00Z,11.5,USD\n"));
        // The settings file keeps its keys: the history lives in a file of its own.
        QVERIFY(!saved_settings(fixture).contains("history"));
    }

    void forecast_starts_from_the_history_file() {
        WindowFixture fixture;
        // Written before start(), since the history is read as the window comes up. The header
        // here has no account column, and such a file must still be understood.
        write_file(history_file(fixture),
                   "time,balance,currency\n"
                   "2026-12-15T10:00:00Z,14.5,USD\n"
                   "2026-12-15T11:00:00Z,13.5,USD\n");
        fixture.write_settings_file(configured_settings().dump());
        fixture.service->set_balance({false, "Network error - check your internet connection"});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        settle(window);

        // No reading yet: the pace comes from the file, the balance is the window's.
        QWidget* box = live_balance_box(window);
        // Plays the mouse resting on the box, so that the tooltip is asked for as it would be on
        // the screen. 14.5 to 13.5 within an hour gives 1.00 an hour, and 12.5 lasts 12 hours 30
        // minutes.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &hover);
        QCOMPARE(box->toolTip(), QStringLiteral("≈ 12 h 30 min left at $1.00/h"));

        // The new reading joins those of the file: 14.5 at 10:00 to 12.5 at 12:00 is still 1.00 an
        // hour, so the text stays the same.
        refresh_to(fixture, 12.5);  // at 12:00
        QCOMPARE(box->toolTip(), QStringLiteral("≈ 12 h 30 min left at $1.00/h"));
    }

    // The window's currency picks the readings: another currency's never add in.
    void forecast_keeps_to_the_window_currency() {
        WindowFixture fixture;
        // The USD line lies between the two in yuan. If it were counted, the balance would seem to
        // fall by 5.5 in half an hour; without it the pace is 1.00 an hour.
        write_file(history_file(fixture),
                   "time,balance,currency\n"
                   "2026-12-15T10:00:00Z,14.5,CNY\n"
                   "2026-12-15T10:30:00Z,9,USD\n"
                   "2026-12-15T11:00:00Z,13.5,CNY\n");
        start_offline(fixture, configured_settings({{"currency", "CNY"}}));
        QVERIFY(fixture.tray->tooltip.contains(
            QStringLiteral("\n≈ 12 h 30 min left at $1.00 CNY/h\n")));
    }

    void a_change_of_currency_starts_the_readings_afresh() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        fixture.clock->advance_ms(30LL * 60 * 1000);
        refresh_to(fixture, 12.0);
        fixture.clock->advance_ms(30LL * 60 * 1000);
        // The yuan reading is the first of its kind. Mixed with the dollar readings it would pass
        // for a drop of 1.5 within the hour and give a pace that never existed.
        refresh_to(fixture, 11.0, "CNY");
        QCOMPARE(WindowProbe(window).companion().forecast(), QStringLiteral("not enough data yet"));
    }

    void history_window_follows_results_and_currency() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        window.show();
        WindowProbe(window).companion().show_history(&window);
        QWidget* chart = history_chart(window);
        QVERIFY(chart != nullptr);
        // One reading has nothing before it to compare with, so nothing counts as spent yet.
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("7 days, spent $0.00"));
        fixture.clock->advance_ms(60LL * 1000);
        // The chart is already open and must follow by itself: from 12.5 to 12.0 it adds 0.50,
        // without the window being opened again.
        refresh_to(fixture, 12.0);
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("7 days, spent $0.50"));
        window.findChild<HistoryWindow*>(QStringLiteral("history_window"))->set_days(30);
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("30 days, spent $0.50"));

        auto* left_out = window.findChild<QLabel*>(QStringLiteral("history_left_out"));
        QVERIFY(left_out->isHidden());
        fixture.clock->advance_ms(60LL * 1000);
        // The first yuan reading switches the chart over. The 0.50 spent in dollars leaves the
        // sum, and the note below the chart, hidden until now, says what is left out.
        refresh_to(fixture, 80.0, "CNY");
        QCOMPARE(chart->accessibleDescription(), QStringLiteral("30 days, spent $0.00 CNY"));
        QVERIFY(!left_out->isHidden());
        QCOMPARE(left_out->text(),
                 QStringLiteral("Readings in USD are left out: this chart is in CNY."));
    }

    void an_empty_yuan_chart_is_in_yuan() {
        WindowFixture fixture;
        // Every refresh fails and there is no history, so the currency can come only from the
        // settings.
        Quillmere& window = start_offline(fixture, configured_settings({{"currency", "CNY"}}));
        WindowProbe(window).companion().show_history(&window);
        QCOMPARE(history_chart(window)->accessibleDescription(),
                 QStringLiteral("7 days, spent $0.00 CNY"));
    }

    // A yuan account's money is one format everywhere: the window's "$12.00", and the same with
    // the code after it in the tray and the History window, which add texts of their own.
    void money_reads_alike_in_window_tray_and_history() {
        WindowFixture fixture;
        fixture.write_settings_file(configured_settings({{"currency", "CNY"}}).dump());
        fixture.service->set_balance({true, "Valid", 12.5, "CNY"});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        settle(window);
        fixture.clock->advance_ms(60LL * 1000);
        refresh_to(fixture, 12.0, "CNY");

        // Within the window the amount stands without the currency code. The tray and the chart
        // below show the same amount with CNY after it.
        QCOMPARE(live_balance_box(window)->findChild<QLabel*>(QStringLiteral("stat_value"))->text(),
                 QStringLiteral("$12.00"));
        QVERIFY2(fixture.tray->tooltip.startsWith(
                     QStringLiteral("Quillmere — $12.00 CNY left of $20.00 CNY (40.0 % used)\n")),
                 qPrintable(fixture.tray->tooltip));
        WindowProbe(window).companion().show_history(&window);
        QCOMPARE(history_chart(window)->accessibleDescription(),
                 QStringLiteral("7 days, spent $0.50 CNY"));
    }

    // The history opens beside the window, on the screen that holds it: at the screen's right
    // edge it goes to the left, where there is room on neither side it stays on the screen.
    void history_window_stays_on_the_screen_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("window at the left edge") << "left";
        QTest::newRow("window at the right edge") << "right";
    }

    void history_window_stays_on_the_screen() {
        QFETCH(QString, where);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        settle(window);
        const QRect available = window.screen()->availableGeometry();
        window.move(
            where == QStringLiteral("left")
                ? available.topLeft()
                : QPoint(available.right() + 1 - window.frameGeometry().width(), available.top()));
        // The window system may carry out the move later. The History window is placed by the
        // window's position, so it must not be opened before the move is done.
        QTRY_VERIFY(available.contains(window.frameGeometry()));
        WindowProbe(window).companion().show_history(&window);
        auto* history = window.findChild<HistoryWindow*>(QStringLiteral("history_window"));
        QVERIFY(history != nullptr);
        QTRY_VERIFY(history->isVisible());
        // The whole frame with its title bar has to fit, not just the contents. On failure the
        // message gives the position and both sizes.
        QVERIFY2(available.contains(history->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on a screen of %5x%6")
                                .arg(history->frameGeometry().x())
                                .arg(history->frameGeometry().y())
                                .arg(history->frameGeometry().width())
                                .arg(history->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    }

    void double_click_on_live_balance_opens_history() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QTest::mouseDClick(live_balance_box(window), Qt::LeftButton);
        auto* history = window.findChild<HistoryWindow*>(QStringLiteral("history_window"));
        QVERIFY(history != nullptr);
        QVERIFY(history->isVisible());
        // The chart opens with a week, and the button for the month changes the same window to 30
        // days.
        QCOMPARE(history->days(), 7);
        QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("history_month")),
                          Qt::LeftButton);
        QCOMPARE(history->days(), 30);
    }

    // The History window opens from the keyboard too: Return or Enter on the Live Balance box,
    // which takes the focus, and Ctrl+H anywhere in the window, in either view.
    void keyboard_opens_history_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Return on Live Balance") << "return";
        QTest::newRow("keypad Enter on Live Balance") << "enter";
        QTest::newRow("Ctrl+H on the dashboard") << "ctrl+h";
        QTest::newRow("Ctrl+H in the settings view") << "ctrl+h settings";
    }
    void keyboard_opens_history() {
        QFETCH(QString, way);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        // Key events go to the widget with the focus, and there is one only in an active window.
        // Without the wait, focusWidget() below could be null.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* box = live_balance_box(window);
        if (way.startsWith(QStringLiteral("ctrl+h"))) {
            if (way.endsWith(QStringLiteral("settings"))) {
                QTest::mouseClick(
                    window.findChild<QPushButton*>(QStringLiteral("dash_settings_btn")),
                    Qt::LeftButton);
            }
            // Sent to whichever widget has the focus at that moment, so the shortcut has to work
            // for the window as a whole and not just on one box.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
        } else {
            // Strong focus means that the box can be reached by Tab as well as by a click, which
            // the keyboard way depends on.
            QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
            box->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), box);
            // The two keys have different codes, and the Enter of the keypad also carries the
            // keypad modifier. A handler that insists on no modifier at all would miss it.
            QTest::keyClick(box, way == QStringLiteral("enter") ? Qt::Key_Enter : Qt::Key_Return,
                            way == QStringLiteral("enter") ? Qt::KeypadModifier : Qt::NoModifier);
        }
        auto* history = window.findChild<HistoryWindow*>(QStringLiteral("history_window"));
        QVERIFY(history != nullptr);
        QVERIFY(history->isVisible());
    }

    // Other keys on the box open nothing.
    void other_keys_on_live_balance_open_nothing() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QWidget* box = live_balance_box(window);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        // Return opens the History only without Shift, and H in the next line only together with
        // Ctrl.
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_H);
        // The search must find nothing at all: the History window is not even created until it is
        // first asked for.
        QCOMPARE(window.findChild<HistoryWindow*>(QStringLiteral("history_window")), nullptr);
    }

    void tray_menu_runs_the_window_actions() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        QMenu* menu = tray_menu();
        QVERIFY(menu != nullptr);

        // Holding the call keeps the refresh under way, so that its running state can be seen.
        // Otherwise it might be over before the check.
        fixture.service->hold_calls();
        trigger(menu, QStringLiteral("Refresh now"));
        QVERIFY(fixture.service->wait_for_held());
        QVERIFY(WindowProbe(window).refreshing());
        // Set while the call is held, so the refresh started from the menu ends in a failure. The
        // call must then be let go, or finish_refreshes() would have nothing to finish.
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

        // Comes last because it closes the window that the entries before it still need.
        trigger(menu, QStringLiteral("Quit"));
        QVERIFY(!window.isVisible());
    }
};

}  // namespace quillmere

// Supplies main() with a QApplication and runs the slots. As the class with Q_OBJECT is defined in
// a .cpp file, the generated moc code has to be included after it.
QTEST_MAIN(quillmere::TestDesktopCompanion)
#include "test_desktop_companion.moc"
