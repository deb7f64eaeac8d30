#include "app/quillmere.h"
#include "dashboard/dashboard_window.h"
#include "support/layout_faults.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/dark_theme.h"
#include "ui/emoji_text.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <memory>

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

}  // namespace

// The header keeps its whole content readable at every width the window allows, in both views
// and with every status the header can show.
class TestHeaderLayout : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Sizes as the program shows them.
        apply_dark_theme(*qApp);
        window_ = &fixture_.start();
    }

    void whole_content_shows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("settings_view");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("verified");
        for (const int width : {430, 460, 600}) {
            for (const bool settings_view : {false, true}) {
                for (const char* status : {"", "Active", "Inactive", "Offline", "Warning"}) {
                    for (const bool dot : {false, true}) {
                        for (const bool verified : {false, true}) {
                            QTest::addRow("%d %s '%s'%s%s", width,
                                          settings_view ? "settings" : "dashboard", status,
                                          dot ? " dot" : "", verified ? " verified" : "")
                                << width << settings_view << QString::fromUtf8(status) << dot
                                << verified;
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
        QFETCH(bool, dot);
        QFETCH(bool, verified);
        Quillmere& window = *window_;
        if (settings_view) {
            window.show_settings();
        } else {
            window.show_dashboard();
        }
        WindowProbe(window).set_status(status, "#ff4d4d");
        find<EmojiLabel>(window, "alert_dot")->set_text(dot ? QStringLiteral("🔴") : QString());
        find<EmojiLabel>(window, "verified_label")
            ->set_text(verified ? QStringLiteral("✅ Verified") : QString());
        window.resize(width, 560);
        // Nested layouts settle one level per round of posted layout requests.
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
        }
        QCOMPARE(window.width(), width);

        QWidget* panel = settings_view
                             ? static_cast<QWidget*>(find<QScrollArea>(window, "settings_frame"))
                             : find<QWidget>(window, "dash");
        const QStringList faults = layout_faults(
            window, {find<QPushButton>(window, "back_btn"), find(window, "logo_badge"),
                     find(window, "app_name"), find(window, "app_tag"), find(window, "alert_dot"),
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

        // Every status the header shows, verified or not.
        for (const bool verified : {false, true}) {
            WindowProbe(window).is_verified() = verified;
            window.update_header_status();
            for (const char* status : {"Active", "Inactive", "Offline", "Warning", ""}) {
                WindowProbe(window).set_status(QString::fromUtf8(status), "#ff4d4d");
                settle();
                QVERIFY2(top_in(window, panel) == top, status);
            }
        }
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
        Quillmere& window = *window_;
        window.show_dashboard();
        window.resize(600, 560);
        WindowProbe(window).set_status(QStringLiteral("Warning"), "#ff4d4d");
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

  private:
    WindowFixture fixture_;
    Quillmere* window_ = nullptr;
};

QTEST_MAIN(TestHeaderLayout)
#include "test_header_layout.moc"
