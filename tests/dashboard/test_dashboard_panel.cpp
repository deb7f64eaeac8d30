/*
 * Feeds settings to the dashboard and compares what the user would read: the six stat boxes, the
 * meter, the summary line, the alert banner and the status, with their colours. Widgets are looked
 * up by object name, and lists of labels are compared in building order, so both are part of what
 * these tests fix. Expected figures are written out as text, which also pins rounding and units.
 * Time comes from the fixture's clock and timers, so the tests can set and advance it without
 * waiting.
 */
#include "dashboard/meter_canvas.h"
#include "support/dashboard_window.h"
#include "ui/emoji_text.h"
#include "ui/widget_style.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace quillmere {

using namespace testing;

using testing::open_dashboard;
using testing::WindowFixture;

namespace {

// The texts of the labels of that name, in building order.
QStringList texts_of(const QWidget& window, const QString& name) {
    QStringList texts;
    // Hidden labels are included, unlike in painted(), so this also works on a panel that was
    // never shown.
    for (const QLabel* label : window.findChildren<QLabel*>(name)) {
        texts << label->text();
    }
    return texts;
}

// "text colour" of every label of that name that is on screen, in building order.
QStringList painted(const Quillmere& window, const QString& name) {
    QStringList seen;
    for (const QLabel* label : window.findChildren<QLabel*>(name)) {
        // isVisibleTo() asks whether the label would show if the window did, so labels inside a
        // hidden banner are skipped. That is why an empty list stands for "no banner" in the
        // expected values.
        if (label->isVisibleTo(&window)) {
            // An EmojiLabel is read through plain_text(), which lets the expected strings contain
            // the emoji itself; other labels are read through text().
            const auto* emoji = qobject_cast<const EmojiLabel*>(label);
            seen << (emoji != nullptr ? emoji->plain_text() : label->text()) + " " +
                        text_color(label);
        }
    }
    return seen;
}

// Finds the first text among the shapes the meter draws, which is the percentage; an empty string
// means the meter has drawn no text.
QString meter_text(const Quillmere& window) {
    for (const CanvasShape& shape : find<MeterCanvas>(window, "meter_canvas")->shapes()) {
        if (const auto* text = std::get_if<CanvasText>(&shape)) {
            return text->text;
        }
    }
    return {};
}

}  // namespace

class TestDashboardPanel : public QObject {
    Q_OBJECT
  private slots:
    void boxes_read_zero_until_the_first_update() {
        WindowFixture fixture;
        const Settings settings;
        // The panel is built on its own, without a window, so nothing has triggered an update yet.
        // Declared last, it is also destroyed before the settings and the fixture it was given.
        DashboardPanel panel(settings, fixture.timers, fixture.clock);

        QCOMPARE(texts_of(panel, QStringLiteral("stat_title")),
                 (QStringList{"Initial Spend", "Live Balance", "Est. Tokens Used Overall",
                              "Amount Used This Session", "Est. Tokens Used This Session",
                              "Effective Rate"}));
        // These are the initial texts of the labels: "$0" here, while an update writes two
        // decimals, as in "$0.00".
        QCOMPARE(texts_of(panel, QStringLiteral("stat_value")),
                 (QStringList{"$0", "$0", "0", "$0", "0", "$0"}));
        // The value label carries the box's title as its accessible name, so a screen reader can
        // tell which figure it is reading.
        for (const StatBoxRow& box : STAT_BOXES) {
            QCOMPARE(stat_value(panel, box)->accessibleName(), qstr(box.title));
        }
        QVERIFY(find<QLabel>(panel, "last_update_label")->text().isEmpty());
        QVERIFY(find<MeterCanvas>(panel, "meter_canvas")->shapes().empty());
    }

    void figures_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("boxes");  // in building order
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("summary");  // after the time
        QTest::addColumn<bool>("pulses");

        // Empty settings: the defaults give $20.00 bought, a session start of $20.00 and a balance
        // of $20.00, so nothing is used.
        QTest::newRow("defaults") << "{}"
                                  << QStringList{"$20.00", "$20.00", "0", "$0.00", "0", "0.387/M"}
                                  << "0.0%"
                                  << "session from $20.00  |  bought: $20.00  |  "
                                     "deepseek-v4-flash @ $0.387/M"
                                  << false;
        // Two different baselines: overall use counts from the amount bought, 15 - 10 = $5, and
        // session use from the starting balance, 12 - 10 = $2. At about $0.387 per million tokens
        // that is 12.9M and 5.2M. The meter follows the overall figure: 5 / 15 = 33.3%.
        QTest::newRow("15 bought, 10 left, session from 12")
            << R"({"spend_allocation": 15, "current_balance": 10, "starting_balance": 12})"
            << QStringList{"$15.00", "$10.00", "12.9M", "$2.00", "5.2M", "0.387/M"} << "33.3%"
            << "session from $12.00  |  bought: $15.00  |  deepseek-v4-flash @ $0.387/M" << false;
        // With calibration, calib_topups takes the place of spend_allocation and calib_rate that
        // of the model's rate: 100 - 60 = $40 used, 40 / 0.25 = 160.0M tokens, 40 / 100 = 40.0%.
        // The 15 in spend_allocation has no effect.
        QTest::newRow("calibration replaces the amount bought")
            << R"({"spend_allocation": 15, "calib_topups": 100, "calib_rate": 0.25,
                   "current_balance": 60, "starting_balance": 60})"
            << QStringList{"$100.00", "$60.00", "160.0M", "$0.00", "0", "0.250/M"} << "40.0%"
            << "session from $60.00  |  bought: $100.00  |  deepseek-v4-flash @ $0.250/M" << false;
        // A numeric string is converted: 20 - 12.5 = $7.50 used, which is 37.5% of $20.
        QTest::newRow("balance stored as text")
            << R"({"current_balance": "12.5"})"
            << QStringList{"$20.00", "$12.50", "19.4M", "$7.50", "19.4M", "0.387/M"} << "37.5%"
            << "session from $20.00  |  bought: $20.00  |  deepseek-v4-flash @ $0.387/M" << false;
        // Reading as 0 makes the whole $20 count as used, so the meter reaches 100.0%; it is the
        // one row here where the highlight is expected.
        QTest::newRow("balance that cannot be read counts as 0")
            << R"({"current_balance": "n/a"})"
            << QStringList{"$20.00", "$0.00", "51.7M", "$20.00", "51.7M", "0.387/M"} << "100.0%"
            << "session from $20.00  |  bought: $20.00  |  deepseek-v4-flash @ $0.387/M" << true;
        // 20 - 25 would be negative; usage, tokens and percentage are held at 0 while the balance
        // box still shows the real $25.00.
        QTest::newRow("balance above the amount bought")
            << R"({"current_balance": 25})"
            << QStringList{"$20.00", "$25.00", "0", "$0.00", "0", "0.387/M"} << "0.0%"
            << "session from $20.00  |  bought: $20.00  |  deepseek-v4-flash @ $0.387/M" << false;
        QTest::newRow("model shown by its id")
            << R"({"model": "deepseek-v4-flash-vision-exp"})"
            << QStringList{"$20.00", "$20.00", "0", "$0.00", "0", "0.387/M"} << "0.0%"
            << "session from $20.00  |  bought: $20.00  |  deepseek-v4-flash-vision-exp @ "
               "$0.387/M"
            << false;
    }
    void figures() {
        QFETCH(QString, settings);
        QFETCH(QStringList, boxes);
        QFETCH(QString, meter);
        QFETCH(QString, summary);
        QFETCH(bool, pulses);

        WindowFixture fixture;
        // The row's JSON is parsed into a map of overrides; keys it leaves out keep the values
        // open_dashboard() starts with.
        Quillmere& window = open_dashboard(fixture, SettingsMap::parse(settings.toStdString()));

        for (std::size_t i = 0; i < STAT_BOXES.size(); ++i) {
            QCOMPARE(stat_value(window, STAT_BOXES[i])->text(), boxes.value(qsizetype(i)));
        }
        QCOMPARE(meter_text(window), meter);
        // The percentage is painted on a canvas, where assistive tools cannot read it, so the same
        // text must also be in the accessible description.
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->accessibleDescription(), meter);
        // Only the end is compared, since the line begins with the time of the update. The whole
        // text is printed on failure.
        QVERIFY2(find<QLabel>(window, "last_update_label")
                     ->text()
                     .endsWith(QStringLiteral("  |  ") + summary),
                 qPrintable(find<QLabel>(window, "last_update_label")->text()));
        // The pulse shows as a highlight 2 px thick around the meter; 0 means there is none.
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->highlight_thickness(), pulses ? 2 : 0);
    }

    // What the user reads on the dashboard and in which colour, at a few levels of usage.
    void colours_of_every_figure_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("banner");  // title and text, when it shows
        QTest::addColumn<QString>("status");
        // Each entry is a text and its colour as painted() joins them. A box keeps its own colour
        // at every level of usage; only the banner and the status change.
        QTest::newRow("nothing used")
            << R"({})" << QStringList{"$20.00 #00ffcc", "$20.00 #00d4ff", "0 #ffd166",
                                      "$0.00 #ffaa00",  "0 #e8c86a",      "0.387/M #00d4ff"}
            << QStringList{} << "Active #00ff88";
        QTest::newRow("40 % used")
            << R"({"spend_allocation": 100, "starting_balance": 100, "current_balance": 60})"
            << QStringList{"$100.00 #00ffcc", "$60.00 #00d4ff", "103.4M #ffd166",
                           "$40.00 #ffaa00",  "103.4M #e8c86a", "0.387/M #00d4ff"}
            << QStringList{} << "Active #00ff88";
        // No alert_threshold is set, so the row depends on the default lying at or below 85.
        // Tokens are computed from the unrounded rate: 85 / 0.387 would give 219.6M, while a rate
        // near 0.3867, shown as 0.387, gives the expected 219.8M.
        QTest::newRow("85 % used, threshold 80")
            << R"({"spend_allocation": 100, "starting_balance": 100, "current_balance": 15})"
            << QStringList{"$100.00 #00ffcc", "$15.00 #00d4ff", "219.8M #ffd166",
                           "$85.00 #ffaa00",  "219.8M #e8c86a", "0.387/M #00d4ff"}
            << QStringList{"⚠️ Approaching limit #ff4d4d",
                           "You have used 85.0% of your purchased amount (RED zone). #ffaaaa"}
            << "Warning #ff4d4d";
        // A balance of 0 changes the banner's wording from approaching the limit to exceeding it;
        // the status stays at "Warning".
        QTest::newRow("everything used")
            << R"({"spend_allocation": 100, "starting_balance": 100, "current_balance": 0})"
            << QStringList{"$100.00 #00ffcc", "$0.00 #00d4ff",  "258.6M #ffd166",
                           "$100.00 #ffaa00", "258.6M #e8c86a", "0.387/M #00d4ff"}
            << QStringList{"🚨 BUDGET EXCEEDED #ff4d4d",
                           "You have used your entire purchased amount. #ffaaaa"}
            << "Warning #ff4d4d";
    }
    void colours_of_every_figure() {
        QFETCH(QString, settings);
        QFETCH(QStringList, values);
        QFETCH(QStringList, banner);
        QFETCH(QString, status);
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture, SettingsMap::parse(settings.toStdString()));

        // Titles and legend are the same in all rows, so they are written here rather than in the
        // data.
        QCOMPARE(
            painted(window, QStringLiteral("stat_title")),
            (QStringList{"Initial Spend #7eb3d9", "Live Balance #7eb3d9",
                         "Est. Tokens Used Overall #7eb3d9", "Amount Used This Session #7eb3d9",
                         "Est. Tokens Used This Session #7eb3d9", "Effective Rate #7eb3d9"}));
        QCOMPARE(painted(window, QStringLiteral("stat_value")), values);
        QCOMPARE(painted(window, QStringLiteral("legend_dot")),
                 (QStringList{"● #00ff88", "● #00d4ff", "● #ffaa00", "● #ff4d4d"}));
        // The leading space belongs to the caption's text.
        QCOMPARE(painted(window, QStringLiteral("legend_caption")),
                 (QStringList{" 0-25% #7eb3d9", " 25-50% #7eb3d9", " 50-75% #7eb3d9",
                              " 75-100% #7eb3d9"}));
        auto* summary = find<QLabel>(window, "last_update_label");
        QVERIFY(summary->text().startsWith(QStringLiteral("Last updated: ")));
        QCOMPARE(text_color(summary), QStringLiteral("#7eb3d9"));
        // Title and text are two labels, joined in the order of the banner column; when the banner
        // is hidden both lists are empty, matching the empty expectation.
        QCOMPARE(painted(window, QStringLiteral("alert_text")) +
                     painted(window, QStringLiteral("alert_sub")),
                 banner);
        QCOMPARE(painted(window, QStringLiteral("status_text")), QStringList{status});
        for (const CanvasShape& shape : find<MeterCanvas>(window, "meter_canvas")->shapes()) {
            if (const auto* text = std::get_if<CanvasText>(&shape)) {
                QCOMPARE(text->color, QStringLiteral("white"));
            }
        }
    }

    void summary_starts_with_the_local_time_of_the_update() {
        WindowFixture fixture;
        // Built as local time and converted to milliseconds since the epoch, so the expected text
        // holds in whatever time zone the test runs. The single digits in 9:05:07 check that the
        // hour, minute and second are padded with zeros.
        const QDateTime local(QDate(2026, 12, 15), QTime(9, 5, 7));
        // The clock must be set before the window opens, since opening it already performs the
        // update that writes the time.
        fixture.clock->set(std::chrono::system_clock::time_point(
            std::chrono::milliseconds(local.toMSecsSinceEpoch())));
        Quillmere& window = open_dashboard(fixture);
        QVERIFY2(find<QLabel>(window, "last_update_label")
                     ->text()
                     .startsWith(QStringLiteral("Last updated: 09:05:07  |  session from $20.00")),
                 qPrintable(find<QLabel>(window, "last_update_label")->text()));

        // The time is that of the last update; it does not run on.
        fixture.timers->advance(5000);
        QVERIFY(find<QLabel>(window, "last_update_label")
                    ->text()
                    .startsWith(QStringLiteral("Last updated: 09:05:07")));
        // Asks for an update directly, so the new time can only come from this call.
        window.update_dashboard_ui();
        QVERIFY(find<QLabel>(window, "last_update_label")
                    ->text()
                    .startsWith(QStringLiteral("Last updated: 09:05:12")));
    }

    void settings_button_opens_the_settings_view() {
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture);
        QTest::mouseClick(find<EmojiButton>(window, "dash_settings_btn"), Qt::LeftButton);
        // Checks the window's own record of the current view as well as the widgets: the name must
        // change and the dashboard frame must be hidden.
        QCOMPARE(WindowProbe(window)._view(), std::string("settings"));
        QVERIFY(!find<QFrame>(window, "dash")->isVisible());
    }

    void meter_spans_the_panel_at_the_design_width() {
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture);
        // The width expected below is worked out from 460, so the size the window opens with is
        // confirmed first.
        QCOMPARE(window.size(), QSize(460, 560));
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->height(), 34);
        // 460 less 20 on each side of the panel and 15 on each side of the meter.
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->width(), 390);
    }
};

}  // namespace quillmere

// Supplies main() with the application object that widgets need before any test can create one.
QTEST_MAIN(quillmere::TestDashboardPanel)
#include "test_dashboard_panel.moc"
