#include "app/quillmere.h"
#include "support/chinese_texts.h"
#include "support/dashboard_window.h"
#include "support/layout_faults.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/dark_theme.h"
#include "ui/emoji_text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <map>
#include <memory>
#include <tuple>
#include <utility>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Nested layouts settle one level per round of posted layout requests.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
}

int top_in(const QWidget& window, const char* name) {
    return find(window, name)->mapTo(&window, QPoint()).y();
}

// 90 % of 100 used against the threshold 80: the banner shows and the dot flashes.
const SettingsMap ALERTING{{"spend_allocation", 100},
                           {"starting_balance", 100},
                           {"current_balance", 10},
                           {"alert_threshold", 80}};

const char* const NETWORK_ERROR = "Network error - check your internet connection";

SettingsMap with_account(SettingsMap settings) {
    settings["username"] = "ada";
    settings["token"] = "sk-test-token";
    settings["session_started"] = true;
    return settings;
}

// Whether the program ever shows `status` with the budget alert on (`alerting`) or off: while
// the alert is on the status says Warning unless a failed refresh or a refused token says more,
// and a first start's empty status comes before any alert.
bool shown_with_alert(const QString& status, bool alerting) {
    if (status == QStringLiteral("Offline") || status == QStringLiteral("Inactive")) {
        return true;
    }
    return (status == QStringLiteral("Warning")) == alerting;
}

// A window whose header shows `status`, with the verified mark or without, with the budget alert
// on or off, in one of the two views, reached the way the program gets there; nullptr for a
// combination the program never shows. Showing the dashboard evaluates the alert, which sets
// Active or Warning, so only the settings view shows no status; an account that is not verified
// starts no refresh, so it is never Offline; "Inactive" is given only to an account that is not
// verified.
Quillmere* open_with_status(WindowFixture& fixture, const QString& status, bool verified,
                            bool settings_view, bool alerting = false) {
    if (!shown_with_alert(status, alerting)) {
        return nullptr;
    }
    const SettingsMap bought = {{"spend_allocation", 20}, {"current_balance", 20}};
    const SettingsMap stored = alerting ? ALERTING : bought;
    const auto open_settings = [&fixture] {
        QTest::mouseClick(find<QPushButton>(fixture.window(), "dash_settings_btn"), Qt::LeftButton);
    };
    if (status.isEmpty()) {
        if (verified || !settings_view) {
            return nullptr;
        }
        return &fixture.start();  // an unconfigured start
    }
    if (!verified) {
        if (status == QStringLiteral("Offline")) {
            return nullptr;
        }
        if (status == QStringLiteral("Inactive")) {
            // A save whose token the service refuses, from the settings view.
            fixture.write_settings_file(with_account(stored).dump());
            Quillmere& window = fixture.start();
            fixture.finish_refreshes();
            open_settings();
            fixture.service->set_balance({false, "Authentication failed"});
            QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
            if (!settings_view) {
                // The way back evaluates the alert; the header's own rule then says Inactive.
                QTest::mouseClick(find<QPushButton>(window, "back_btn"), Qt::LeftButton);
                window.update_header_status();
            }
            return &window;
        }
        // Active or Warning: stored figures without an account, shown by the way back.
        fixture.write_settings_file(stored.dump());
        Quillmere& window = fixture.start();
        QTest::mouseClick(find<QPushButton>(window, "back_btn"), Qt::LeftButton);
        if (settings_view) {
            open_settings();
        }
        return &window;
    }
    if (status == QStringLiteral("Inactive")) {
        return nullptr;
    }
    // A configured start whose start-up refresh brings the stored balance back, or fails.
    fixture.write_settings_file(with_account(stored).dump());
    if (status == QStringLiteral("Offline")) {
        fixture.service->set_balance({false, NETWORK_ERROR});
    } else {
        fixture.service->set_balance({true, "Valid", _num(stored, "current_balance", 0), "USD"});
    }
    Quillmere& window = fixture.start();
    fixture.finish_refreshes();
    if (settings_view) {
        open_settings();
    }
    return &window;
}

// Whether the header's status sits on the logo's line.
bool status_beside_logo(const Quillmere& window) {
    const QRect logo = rect_in(window, *find(window, "logo"));
    const QRect status = rect_in(window, *find(window, "status_text"));
    return status.top() < logo.bottom() && status.bottom() > logo.top();
}

}  // namespace

// The header keeps its whole content readable at every width the window allows, in both views
// and with every status the header can show.
class TestHeaderLayout : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Sizes as the program shows them.
        apply_dark_theme(*qApp);
    }

    void whole_content_shows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("settings_view");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alerting");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("verified");
        for (const int width : {430, 460, 600}) {
            for (const bool settings_view : {false, true}) {
                for (const char* name : {"", "Active", "Inactive", "Offline", "Warning"}) {
                    const QString status = QString::fromUtf8(name);
                    // The dashboard always shows a status.
                    if (!settings_view && status.isEmpty()) {
                        continue;
                    }
                    for (const bool alerting : {false, true}) {
                        if (!shown_with_alert(status, alerting) || (alerting && status.isEmpty())) {
                            continue;
                        }
                        // The dot flashes only while the alert is on; both of its steps.
                        for (const bool dot : {false, true}) {
                            if (dot && !alerting) {
                                continue;
                            }
                            for (const bool verified : {false, true}) {
                                QTest::addRow("%d %s '%s'%s%s%s", width,
                                              settings_view ? "settings" : "dashboard", name,
                                              alerting ? " alerting" : "", dot ? " dot" : "",
                                              verified ? " verified" : "")
                                    << width << settings_view << status << alerting << dot
                                    << verified;
                            }
                        }
                    }
                }
            }
        }
    }
    void whole_content_shows() {
        QFETCH(int, width);
        QFETCH(bool, settings_view);
        QFETCH(QString, status);
        QFETCH(bool, alerting);
        QFETCH(bool, dot);
        QFETCH(bool, verified);
        WindowFixture fixture;
        // The status comes from what causes it; the dot and the mark are then set either way,
        // as the widest content the header may have to hold.
        const bool reached_verified = !status.isEmpty() && status != QStringLiteral("Inactive");
        Quillmere* const opened =
            open_with_status(fixture, status, reached_verified, settings_view, alerting);
        QVERIFY(opened != nullptr);
        Quillmere& window = *opened;
        QCOMPARE(find<QLabel>(window, "status_text")->text(), status);
        auto* alert_dot = find<EmojiLabel>(window, "alert_dot");
        // The dot's place is there while the alert is on, and only then.
        QCOMPARE(alert_dot->isVisibleTo(&window), alerting);
        alert_dot->set_text(dot ? QStringLiteral("🔴") : QString());
        find<EmojiLabel>(window, "verified_label")
            ->set_text(verified ? QStringLiteral("✅ Verified") : QString());
        window.resize(width, 560);
        settle();
        QCOMPARE(window.width(), width);

        QWidget* panel = settings_view
                             ? static_cast<QWidget*>(find<QScrollArea>(window, "settings_frame"))
                             : find<QWidget>(window, "dash");
        const QStringList faults = layout_faults(
            window, {find<QPushButton>(window, "back_btn"), find(window, "logo_badge"),
                     find(window, "app_name"), find(window, "app_tag"), alert_dot,
                     find(window, "status_text"), find(window, "verified_label"), panel});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The header's lines are decided from the widest status, so nothing under the header moves
    // while the dot flashes or the status changes.
    void panel_holds_still_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("settings_view");
        for (const int width : {430, 445, 460, 600}) {
            for (const bool settings_view : {false, true}) {
                QTest::addRow("%d %s", width, settings_view ? "settings" : "dashboard")
                    << width << settings_view;
            }
        }
    }
    void panel_holds_still() {
        QFETCH(int, width);
        QFETCH(bool, settings_view);
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture, ALERTING);
        const char* panel = settings_view ? "settings_frame" : "dash";
        if (settings_view) {
            window.show_settings();
        }
        window.resize(width, 640);
        settle();
        QCOMPARE(window.width(), width);
        const int top = top_in(window, panel);
        auto* dot = find<EmojiLabel>(window, "alert_dot");

        // A whole blink cycle and a half, in steps that cross every change of the dot.
        QStringList dot_seen;
        for (int step = 0; step < 6; ++step) {
            fixture.timers->advance(450);
            settle();
            dot_seen << dot->plain_text();
            QCOMPARE(top_in(window, panel), top);
        }
        QVERIFY(dot_seen.contains(QStringLiteral("🔴")) && dot_seen.contains(QString()));

        // Every status the header shows, each reached by what causes it. The verified label's
        // room counts only while the account is verified, and the dot's only while the alert is
        // on, so verification and the alert may change the lines; within each of those states
        // nothing moves. The first window is an unverified one with the alert on.
        std::map<std::pair<bool, bool>, int> tops{{{false, true}, top}};
        for (const bool verified : {false, true}) {
            for (const bool alerting : {false, true}) {
                for (const char* status : {"Active", "Inactive", "Offline", "Warning", ""}) {
                    WindowFixture other_fixture;
                    Quillmere* const other =
                        open_with_status(other_fixture, QString::fromUtf8(status), verified,
                                         settings_view, alerting);
                    if (other == nullptr) {
                        continue;
                    }
                    QCOMPARE(find<QLabel>(*other, "status_text")->text(),
                             QString::fromUtf8(status));
                    QCOMPARE(find<EmojiLabel>(*other, "verified_label")->plain_text().isEmpty(),
                             !verified);
                    other->resize(width, 640);
                    settle();
                    QCOMPARE(other->width(), width);
                    const int other_top = top_in(*other, panel);
                    const int expected =
                        tops.try_emplace({verified, alerting}, other_top).first->second;
                    QVERIFY2(other_top == expected,
                             qPrintable(QStringLiteral("'%1'%2%3: %4 px, not %5")
                                            .arg(QString::fromUtf8(status),
                                                 verified ? QStringLiteral(" verified") : "",
                                                 alerting ? QStringLiteral(" alerting") : "")
                                            .arg(other_top)
                                            .arg(expected)));
                }
            }
        }
    }

    // Switching views moves nothing above the panels, and the header shows no line without
    // content, in English and in Chinese.
    void view_switch_moves_nothing_above_the_panels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("configured");
        for (const bool chinese : {false, true}) {
            for (const bool configured : {false, true}) {
                for (const int width : {430, 445, 460, 600}) {
                    QTest::addRow("%d %s %s", width, chinese ? "Chinese" : "English",
                                  configured ? "configured" : "first start")
                        << width << chinese << configured;
                }
            }
        }
    }
    void view_switch_moves_nothing_above_the_panels() {
        QFETCH(int, width);
        QFETCH(bool, chinese);
        QFETCH(bool, configured);
        const ChineseTexts texts(chinese);
        WindowFixture fixture;
        if (configured) {
            fixture.write_settings_file(with_account(ALERTING).dump());
            fixture.service->set_balance({true, "Valid", 10, "USD"});
        }
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        window.resize(width, 700);
        settle();
        QCOMPARE(window.width(), width);

        // What the header shows, and where the panel under it begins.
        const auto looks = [&window] {
            QWidget* panel = window.findChild<QWidget*>(QStringLiteral("dash"));
            if (panel == nullptr || !panel->isVisible()) {
                panel = find(window, "settings_frame");
            }
            const int panel_top = panel->mapTo(&window, QPoint()).y();
            int content_bottom = 0;
            QStringList shown;
            for (const char* name : {"back_btn", "logo_badge", "app_name", "app_tag", "alert_dot",
                                     "status_text", "verified_label"}) {
                QWidget* widget = find(window, name);
                const auto* emoji = qobject_cast<EmojiLabel*>(widget);
                const auto* label = qobject_cast<QLabel*>(widget);
                const bool empty = emoji != nullptr   ? emoji->plain_text().isEmpty()
                                   : label != nullptr ? label->text().isEmpty()
                                                      : false;
                if (!widget->isVisible() || empty) {
                    continue;
                }
                const QRect at = rect_in(window, *widget);
                content_bottom = std::max(content_bottom, at.bottom() + 1);
                if (QByteArray(name) != "back_btn" && QByteArray(name) != "alert_dot") {
                    shown << QStringLiteral("%1 %2,%3").arg(name).arg(at.x()).arg(at.y());
                }
            }
            // The header's bottom padding and the panel's own: 12 + 10 px.
            const int band = panel_top - content_bottom;
            return std::make_tuple(panel_top, band, shown);
        };
        const auto [top, band, shown] = looks();
        QVERIFY2(band <= 24, qPrintable(QStringLiteral("%1 px between the header's content and "
                                                       "the panel")
                                            .arg(band)));
        const char* away = configured ? "dash_settings_btn" : "back_btn";
        const char* back = configured ? "back_btn" : "dash_settings_btn";
        for (const char* button : {away, back}) {
            QTest::mouseClick(find<QPushButton>(window, button), Qt::LeftButton);
            settle();
            const auto [other_top, other_band, other_shown] = looks();
            QCOMPARE(other_top, top);
            QVERIFY2(other_band <= 24, qPrintable(QString::number(other_band)));
            // The logo moves aside for the Back button; the status line stays where it shows
            // in both views (a first start's dashboard says "Active", its form nothing).
            for (const QString& part :
                 {QStringLiteral("status_text"), QStringLiteral("verified_label")}) {
                const QStringList before = shown.filter(part);
                const QStringList after = other_shown.filter(part);
                if (!before.isEmpty() && !after.isEmpty()) {
                    QCOMPARE(after, before);
                }
            }
        }
    }

    // Where the logo, the Back button and "Active ✅ Verified" fit side by side (from the
    // default width up in English, from the narrowest in Chinese), the header keeps one row in
    // both views, and the first save, which verifies the account, moves nothing under it.
    void verified_header_keeps_one_row_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("460 English") << 460 << false;
        QTest::newRow("600 English") << 600 << false;
        QTest::newRow("430 Chinese") << 430 << true;
        QTest::newRow("460 Chinese") << 460 << true;
    }
    void verified_header_keeps_one_row() {
        QFETCH(int, width);
        QFETCH(bool, chinese);
        const ChineseTexts texts(chinese);
        WindowFixture fixture;
        Quillmere& window = fixture.start();  // a first start: the form
        window.resize(width, 640);
        settle();
        QCOMPARE(window.width(), width);
        const int form_top = top_in(window, "settings_frame");

        fixture.service->set_balance({true, "Valid", 20, "USD"});
        QTest::keyClicks(find<QLineEdit>(window, "user_entry"), QStringLiteral("ada"));
        QTest::keyClicks(find<QLineEdit>(window, "token_entry"), QStringLiteral("sk-typed-now"));
        QTest::keyClicks(find<QLineEdit>(window, "budget_entry"), QStringLiteral("20"));
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        fixture.finish_refreshes();
        settle();
        QVERIFY(find(window, "dash")->isVisible());
        QVERIFY(!find<EmojiLabel>(window, "verified_label")->plain_text().isEmpty());
        QVERIFY(!find<QLabel>(window, "status_text")->text().isEmpty());
        QVERIFY(status_beside_logo(window));
        QCOMPARE(top_in(window, "dash"), form_top);

        // Back to the form: the Back button joins the row.
        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        settle();
        QVERIFY(find(window, "back_btn")->isVisible());
        QVERIFY(status_beside_logo(window));
        QCOMPARE(top_in(window, "settings_frame"), form_top);
    }

    // From the right edge: the verified label, 6 px, the status, 6 px, the dot's place.
    void status_parts_sit_6_px_apart_data() {
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("verified");
        QTest::newRow("dot and verified") << true << true;
        QTest::newRow("dot blank, verified") << false << true;
        QTest::newRow("dot, not verified") << true << false;
    }
    void status_parts_sit_6_px_apart() {
        QFETCH(bool, dot);
        QFETCH(bool, verified);
        WindowFixture fixture;
        Quillmere* const opened =
            open_with_status(fixture, QStringLiteral("Warning"), true, false, true);
        QVERIFY(opened != nullptr);
        Quillmere& window = *opened;
        window.resize(600, 560);
        find<EmojiLabel>(window, "alert_dot")->set_text(dot ? QStringLiteral("🔴") : QString());
        find<EmojiLabel>(window, "verified_label")
            ->set_text(verified ? QStringLiteral("✅ Verified") : QString());
        settle();
        const QRect dot_place = rect_in(window, *find(window, "alert_dot"));
        const QRect status = rect_in(window, *find(window, "status_text"));
        const QRect verified_label = rect_in(window, *find(window, "verified_label"));
        QVERIFY(!dot_place.isEmpty());
        QCOMPARE(status.left() - dot_place.right() - 1, 6);
        QCOMPARE(verified_label.left() - status.right() - 1, 6);
        // The header's right padding is 20 px.
        QCOMPARE(window.width() - (verified ? verified_label.right() + 1 : status.right() + 7), 20);
    }
};

QTEST_MAIN(TestHeaderLayout)
#include "test_header_layout.moc"
