// A rise of the balance noticed: the dashboard's question, its two answers, and what the tray
// and the desktop hear of it, all through the real window.
#include "dashboard/stat_box_rows.h"
#include "refresh/refresh_test_settings.h"
#include "settings_view/settings_window.h"
#include "support/dashboard_window.h"
#include "support/window_probe.h"
#include "ui/emoji_text.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <ctime>

namespace quillmere {

using namespace testing;

namespace {

bool notice_shown(const Quillmere& window) {
    return find(window, "top_up_notice")->isVisible();
}

QString question(const Quillmere& window) {
    return find<EmojiLabel>(window, "top_up_text")->plain_text();
}

QStringList top_ups_told(const RecordingNotifier& notifier) {
    QStringList told;
    for (const auto& [title, text] : notifier.sent) {
        if (title.startsWith(QStringLiteral("💳"))) {
            told.append(title);
        }
    }
    return told;
}

void click(const Quillmere& window, const char* button) {
    QTest::mouseClick(find<QPushButton>(window, button), Qt::LeftButton);
}

}  // namespace

class TestTopUpNotice : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    // From the stored $12.50 (of $20.00 bought, in dollars) to what a read brings.
    void a_rise_is_asked_about_data() {
        QTest::addColumn<double>("read");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("asked");  // empty: no notice

        QTest::newRow("a top-up of $20") << 32.5 << "USD"
                                         << "💳 Balance rose by $20.00 — a top-up?";
        QTest::newRow("one cent") << 12.51 << "USD"
                                  << "💳 Balance rose by $0.01 — a top-up?";
        QTest::newRow("less than a cent") << 12.504 << "USD"
                                          << "";
        QTest::newRow("the same balance") << 12.5 << "USD"
                                          << "";
        QTest::newRow("spend") << 11.0 << "USD"
                               << "";
        QTest::newRow("another currency") << 90.0 << "CNY"
                                          << "";
    }

    void a_rise_is_asked_about() {
        QFETCH(double, read);
        QFETCH(QString, currency);
        QFETCH(QString, asked);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        fixture.settle_companion();
        QVERIFY(!notice_shown(window));

        fixture.refresh_to(read, currency.toUtf8().constData());

        QCOMPARE(notice_shown(window), !asked.isEmpty());
        if (asked.isEmpty()) {
            QVERIFY(top_ups_told(*fixture.notifier).isEmpty());
            QVERIFY(!fixture.tray->tooltip.contains(QStringLiteral("top-up")));
            return;
        }
        QCOMPARE(question(window), asked);
        // The tray says it too, and the desktop hears it once.
        QVERIFY2(fixture.tray->tooltip.endsWith(QStringLiteral("\n") + asked),
                 qPrintable(fixture.tray->tooltip));
        fixture.refresh_to(read);
        QCOMPARE(top_ups_told(*fixture.notifier), QStringList{asked});
        // Named for a screen reader, which reads it as part of the window.
        QAccessibleInterface* row =
            QAccessible::queryAccessibleInterface(find(window, "top_up_notice"));
        QVERIFY(row->role() != QAccessible::Window && row->role() != QAccessible::Dialog);
        QVERIFY(!row->text(QAccessible::Name).isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(find(window, "top_up_add_btn"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Add to Amount Bought"));
    }

    // "Add to Amount Bought" raises the anchor by the rise: the amount bought, or the top-ups
    // while calibration is active; the figures, the file and the form follow.
    void adding_raises_what_the_meter_counts_against_data() {
        QTest::addColumn<SettingsMap>("changes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("raised");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");

        QTest::newRow("amount bought")
            << SettingsMap::object() << "spend_allocation" << 40.0 << "budget_entry"
            << "40.00";
        QTest::newRow("calibrated top-ups")
            << SettingsMap{{"calib_topups", 30.0}, {"calib_rate", 0.25}, {"calib_tokens", 70000000}}
            << "calib_topups" << 50.0 << "calib_topups_entry"
            << "50.0";
    }

    void adding_raises_what_the_meter_counts_against() {
        QFETCH(SettingsMap, changes);
        QFETCH(QString, key);
        QFETCH(double, raised);
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture, changes);
        fixture.settle_companion();
        // The form has been built, as after a visit to it.
        window.show_settings();
        window.show_dashboard();
        fixture.finish_refreshes();
        const double other_anchor =
            _num(WindowProbe(window).settings(),
                 key == QStringLiteral("calib_topups") ? "spend_allocation" : "calib_topups", 0.0);

        fixture.refresh_to(32.5);
        click(window, "top_up_add_btn");

        QVERIFY(!notice_shown(window));
        const SettingsMap saved = saved_settings(fixture);
        QCOMPARE(_num(saved, key.toStdString(), 0.0), raised);
        QCOMPARE(
            _num(saved, key == QStringLiteral("calib_topups") ? "spend_allocation" : "calib_topups",
                 0.0),
            other_anchor);
        QCOMPARE(stat_value(window, INITIAL_SPEND)->text(), QString::asprintf("$%.2f", raised));
        // The top-up no longer reads as usage gone back to nothing.
        const double percent = (raised - 32.5) / raised * 100.0;
        QVERIFY2(fixture.tray->tooltip.startsWith(QString::asprintf(
                     "Quillmere — $32.50 left of $%.2f (%.1f %% used)", raised, percent)),
                 qPrintable(fixture.tray->tooltip));
        QVERIFY(!fixture.tray->tooltip.contains(QStringLiteral("top-up")));
        window.show_settings();
        QCOMPARE(find<QLineEdit>(window, entry.toLatin1().constData())->text(), shown);
    }

    // "Not now" hides it until the next rise, which is asked about on its own.
    void not_now_waits_for_the_next_rise() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        fixture.settle_companion();
        fixture.refresh_to(32.5);
        const std::string before = fixture.read_settings_file();
        click(window, "top_up_not_now_btn");

        QVERIFY(!notice_shown(window));
        QVERIFY(!fixture.tray->tooltip.contains(QStringLiteral("top-up")));
        QCOMPARE(fixture.read_settings_file(), before);
        fixture.refresh_to(32.0);
        QVERIFY(!notice_shown(window));

        fixture.refresh_to(37.0);
        QVERIFY(notice_shown(window));
        QCOMPARE(question(window), QStringLiteral("💳 Balance rose by $5.00 — a top-up?"));
        QCOMPARE(top_ups_told(*fixture.notifier).size(), 2);
    }

    // Two rises before an answer are asked about, and added, as one.
    void rises_add_up_until_answered() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        fixture.settle_companion();
        fixture.refresh_to(22.5);
        fixture.refresh_to(32.5);
        QCOMPARE(question(window), QStringLiteral("💳 Balance rose by $20.00 — a top-up?"));
        click(window, "top_up_add_btn");
        QCOMPARE(_num(saved_settings(fixture), "spend_allocation", 0.0), 40.0);
    }

    // The stored balance is the risen one once the read is saved: a start on that file, before
    // anyone answered, finds no rise to ask about.
    void a_restart_does_not_ask_again() {
        std::string settings;
        {
            WindowFixture first;
            Quillmere& window = start_idle(first);
            first.settle_companion();
            first.refresh_to(32.5);
            QVERIFY(notice_shown(window));
            SettingsMap saved = saved_settings(first);
            saved["token"] = "sk-test-token";  // it went to the first run's password store
            settings = saved.dump();
        }
        WindowFixture second;
        second.write_settings_file(settings);
        second.service->set_balance({true, "Valid", 32.5, "USD"});
        Quillmere& window = second.start();
        second.settle_companion();
        second.finish_refreshes();
        QVERIFY(!notice_shown(window));
        QVERIFY(top_ups_told(*second.notifier).isEmpty());
        QCOMPARE(_num(saved_settings(second), "spend_allocation", 0.0), 20.0);
    }

    // The question and the budget alert together, at the smallest window the user can make:
    // the window grows to hold them, and nothing overlaps or is cut.
    void fits_beside_the_alert_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrowest") << QSize(430, 520);
        QTest::newRow("design size") << QSize(460, 560);
    }

    void fits_beside_the_alert() {
        QFETCH(QSize, size);
        WindowFixture fixture;
        Quillmere& window = start_idle(
            fixture,
            {{"spend_allocation", 100.0}, {"current_balance", 10.0}, {"starting_balance", 100.0}});
        fixture.settle_companion();
        window.resize(size);
        fixture.refresh_to(15.0);  // still 85 % used
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
        }
        QVERIFY(notice_shown(window));
        QVERIFY(find(window, "alert_frame")->isVisible());

        const QStringList faults = dashboard_layout_faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // "Save & Fetch" sets the amount bought from the form: the question is answered by it.
    void a_save_answers_the_question() {
        WindowFixture fixture;
        Quillmere& window = start_idle(fixture);
        fixture.settle_companion();
        fixture.refresh_to(32.5);
        window.show_settings();
        type_into(find<QLineEdit>(window, "budget_entry"), QStringLiteral("40"));
        click(window, "save_btn");
        fixture.finish_refreshes();
        QVERIFY(!notice_shown(window));
        QCOMPARE(_num(saved_settings(fixture), "spend_allocation", 0.0), 40.0);
    }
};

}  // namespace quillmere

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quillmere::TestTopUpNotice test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_top_up_notice.moc"
