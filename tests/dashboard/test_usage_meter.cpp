/*
 * Checks what the dashboard's usage meter draws and when it draws it. The shapes held by
 * MeterCanvas are turned into short strings, so a whole drawing can be compared as a list; the
 * geometry tests get it by calling draw_meter() with a percentage. The timing tests drive a window
 * from WindowFixture, move its timers on with fixture.timers->advance() and look up the pending
 * redraw and pulse timers through WindowProbe. The helpers rely on the order of the shapes: track,
 * zones, separators, fill, text. One test watches real paint events instead, to see which pixels a
 * pulse step touches.
 */
#include "dashboard/meter_canvas.h"
#include "support/dashboard_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>

#include <map>
#include <type_traits>

namespace quillmere {

using namespace testing;

namespace {

// Every paint of any widget while it lives, and the region painted.
class PaintsOfTheWindow : public QObject {
  public:
    // Installed on the application object, the filter sees the events of other widgets too, not
    // just the canvas, so a stray repaint elsewhere shows up. Qt drops the filter by itself when
    // this object is destroyed.
    PaintsOfTheWindow() { qApp->installEventFilter(this); }
    // Keyed by the painted object; operator[] starts a new entry with an empty region, so repeated
    // paints of one object add up in one entry.
    std::map<QObject*, QRegion> painted;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted[target] += static_cast<QPaintEvent*>(event)->region();
        }
        // False lets the event go on to its target; true would swallow it and the widget would not
        // paint.
        return false;
    }
};

// Three decimals keep 8.7% and 8.72% of 390 apart (33.930 and 34.008) and still hide
// floating-point noise, so drawings can be compared as exact text.
QString corners(const QRectF& box) {
    return QString::asprintf("%.3f,%.3f-%.3f,%.3f", box.left(), box.top(), box.right(),
                             box.bottom());
}

// The formats here and the expected strings in the tests have to change together. A dash stands
// for no outline; the font of a text is left out.
QString describe(const CanvasShape& shape) {
    return std::visit(
        [](const auto& s) -> QString {
            using Shape = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<Shape, CanvasEllipse>) {
                return "ellipse " + corners(s.box) + " " + s.fill + "/" +
                       (s.outline.isEmpty() ? "-" : s.outline);
            } else if constexpr (std::is_same_v<Shape, CanvasRectangle>) {
                return "rect " + corners(s.box) + " " + s.fill + "/" +
                       (s.outline.isEmpty() ? "-" : s.outline);
            } else if constexpr (std::is_same_v<Shape, CanvasLine>) {
                return QString::asprintf("line %.3f,%.3f-%.3f,%.3f ", s.line.x1(), s.line.y1(),
                                         s.line.x2(), s.line.y2()) +
                       s.color + QString::asprintf(" %g", s.width);
            } else {
                // Whatever is not an ellipse, rectangle or line lands here. A new shape type in
                // the variant would too, and would fail to compile unless it has centre, text and
                // color.
                return QString::asprintf("text %.3f,%.3f ", s.centre.x(), s.centre.y()) + s.text +
                       " " + s.color;
            }
        },
        shape);
}

// Keeps the order of canvas.shapes(), so a comparison also fails when the right shapes come in the
// wrong order.
QStringList described(const MeterCanvas& canvas) {
    QStringList list;
    for (const CanvasShape& shape : canvas.shapes()) {
        list << describe(shape);
    }
    return list;
}

// Track (3 shapes), four zones (3 each) and three separators come before the fill.
constexpr int BASE_SHAPES = 18;

// Right end of the track: shows the width the meter was last drawn at.
double drawn_width(const MeterCanvas& canvas) {
    // Index 2 is the track's right-hand circle, which ends at the full width: its box runs from
    // 356 to 390 on a meter 390 wide. std::get throws if another kind of shape stands there.
    return std::get<CanvasEllipse>(canvas.shapes().at(2)).box.right();
}

// Needs a canvas that has been drawn at least once, with the text as its last shape.
QString drawn_text(const MeterCanvas& canvas) {
    return std::get<CanvasText>(canvas.shapes().back()).text;
}

}  // namespace

// Each test builds a window of its own, so no size, figure or timer carries over. A function
// ending in _data fills the rows for the test of the same name, which QTest runs once per row.
class TestUsageMeter : public QObject {
    Q_OBJECT
  private slots:
    // The coordinates follow from 390 / 4 = 97.5 per zone and a radius of 34 / 2 = 17. The second
    // zone spans 97.5 to 195, so its circles start at 97.5 and 195 - 34 = 161, and its rectangle
    // runs from 114.5 to 178. Of all these shapes, only the track's two circles have an outline.
    void empty_meter_has_track_zones_separators_and_text() {
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture);
        // The expected coordinates hold for this size alone, so a changed layout fails here,
        // before the long list does.
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->size(), QSize(390, 34));
        find<DashboardPanel>(window, "dash")->draw_meter(0.0);

        const QStringList expected{
            "ellipse 0.000,0.000-34.000,34.000 #0a1628/#1e3a5f",
            "rect 17.000,0.000-373.000,34.000 #0a1628/-",
            "ellipse 356.000,0.000-390.000,34.000 #0a1628/#1e3a5f",
            "ellipse 0.000,0.000-34.000,34.000 #006033/-",
            "rect 17.000,0.000-80.500,34.000 #006033/-",
            "ellipse 63.500,0.000-97.500,34.000 #006033/-",
            "ellipse 97.500,0.000-131.500,34.000 #005060/-",
            "rect 114.500,0.000-178.000,34.000 #005060/-",
            "ellipse 161.000,0.000-195.000,34.000 #005060/-",
            "ellipse 195.000,0.000-229.000,34.000 #604000/-",
            "rect 212.000,0.000-275.500,34.000 #604000/-",
            "ellipse 258.500,0.000-292.500,34.000 #604000/-",
            "ellipse 292.500,0.000-326.500,34.000 #601d1d/-",
            "rect 309.500,0.000-373.000,34.000 #601d1d/-",
            "ellipse 356.000,0.000-390.000,34.000 #601d1d/-",
            "line 97.500,2.000-97.500,32.000 #0a1628 2",
            "line 195.000,2.000-195.000,32.000 #0a1628 2",
            "line 292.500,2.000-292.500,32.000 #0a1628 2",
            "text 195.000,17.000 0.0% white",
        };
        QCOMPARE(described(*find<MeterCanvas>(window, "meter_canvas")), expected);

        const QFont font =
            std::get<CanvasText>(find<MeterCanvas>(window, "meter_canvas")->shapes().back()).font;
        QCOMPARE(font.families().value(0), QStringLiteral("Segoe UI"));
        QCOMPARE(font.pixelSize(), 11);
        QVERIFY(font.bold());
    }

    // The rows sit on both sides of the points where the fill changes form. A fill narrower than
    // the meter is high is one ellipse: 8.7% of 390 is 33.93, less than 34. From 34 on there is
    // room for two full circles: 8.72% gives 34.008, with the rectangle ending at 34.008 - 17 =
    // 17.008.
    void fill_at_390_by_34_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QStringList>("fill");  // the shapes between the separators and the text
        QTest::addColumn<QString>("text");
        QTest::newRow("2%: too short for the highlight")
            << 2.0 << QStringList{"ellipse 0.000,0.000-7.800,34.000 #00ff88/-"} << "2.0%";
        // The highlight runs from 3 to the fill's width less 3. At 2% that would be 3 to 4.8, a
        // length of 1.8, and no line is expected; at 2.06% it is 3 to 5.034, a length of 2.034.
        QTest::newRow("2.06%: highlight line")
            << 2.06
            << QStringList{"ellipse 0.000,0.000-8.034,34.000 #00ff88/-",
                           "line 3.000,3.000-5.034,3.000 #59ffb1 1"}
            << "2.1%";
        // The highlight colours match the fill moved 35% of the way to white, cut to whole steps:
        // in #00ff88 red goes from 0 to 89 (hex 59) and blue from 136 to 177 (hex b1).
        QTest::newRow("5%: one ellipse")
            << 5.0
            << QStringList{"ellipse 0.000,0.000-19.500,34.000 #00ff88/-",
                           "line 3.000,3.000-16.500,3.000 #59ffb1 1"}
            << "5.0%";
        QTest::newRow("8.7%: still one ellipse")
            << 8.7
            << QStringList{"ellipse 0.000,0.000-33.930,34.000 #00ff88/-",
                           "line 3.000,3.000-30.930,3.000 #59ffb1 1"}
            << "8.7%";
        // The text is the same as for 8.7% although the shapes differ: rounding to one decimal
        // applies to the text, not to the geometry.
        QTest::newRow("8.72%: two circles and a rectangle")
            << 8.72
            << QStringList{"ellipse 0.000,0.000-34.000,34.000 #00ff88/-",
                           "rect 17.000,0.000-17.008,34.000 #00ff88/-",
                           "ellipse 0.008,0.000-34.008,34.000 #00ff88/-",
                           "line 3.000,3.000-31.008,3.000 #59ffb1 1"}
            << "8.7%";
        QTest::newRow("25%: the bound is still green")
            << 25.0
            << QStringList{"ellipse 0.000,0.000-34.000,34.000 #00ff88/-",
                           "rect 17.000,0.000-80.500,34.000 #00ff88/-",
                           "ellipse 63.500,0.000-97.500,34.000 #00ff88/-",
                           "line 3.000,3.000-94.500,3.000 #59ffb1 1"}
            << "25.0%";
        // One colour covers the whole fill, including the part that lies over the first zone; it
        // is chosen by the percentage and not per zone crossed.
        QTest::newRow("25.1%: the whole fill is cyan")
            << 25.1
            << QStringList{"ellipse 0.000,0.000-34.000,34.000 #00d4ff/-",
                           "rect 17.000,0.000-80.890,34.000 #00d4ff/-",
                           "ellipse 63.890,0.000-97.890,34.000 #00d4ff/-",
                           "line 3.000,3.000-94.890,3.000 #59e3ff 1"}
            << "25.1%";
        QTest::newRow("100%: red across the width")
            << 100.0
            << QStringList{"ellipse 0.000,0.000-34.000,34.000 #ff4d4d/-",
                           "rect 17.000,0.000-373.000,34.000 #ff4d4d/-",
                           "ellipse 356.000,0.000-390.000,34.000 #ff4d4d/-",
                           "line 3.000,3.000-387.000,3.000 #ff8b8b 1"}
            << "100.0%";
    }
    void fill_at_390_by_34() {
        QFETCH(double, percent);
        QFETCH(QStringList, fill);
        QFETCH(QString, text);
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture);
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->size(), QSize(390, 34));

        find<DashboardPanel>(window, "dash")->draw_meter(percent);
        const QStringList shapes = described(*find<MeterCanvas>(window, "meter_canvas"));
        // Drops the base shapes at the front and the text at the back. The 2% row has 18 + 1 + 1 =
        // 20 shapes, which leaves mid(18, 1).
        QCOMPARE(shapes.mid(BASE_SHAPES, shapes.size() - BASE_SHAPES - 1), fill);
        // The text stays at the middle of the meter (390 / 2, 34 / 2), however long the fill is.
        QCOMPARE(shapes.back(), "text 195.000,17.000 " + text + " white");
    }

    void first_drawing_has_the_laid_out_width_data() {
        QTest::addColumn<bool>("configured");
        QTest::newRow("configured start") << true;
        QTest::newRow("Back from an unconfigured start") << false;
    }
    void first_drawing_has_the_laid_out_width() {
        QFETCH(bool, configured);
        WindowFixture fixture;
        if (configured) {
            // Has to be in place before start(), because the very first drawing must show it: 15
            // left of a budget of 20 is 5 / 20 = 25%.
            fixture.write_settings_file(
                R"({"username": "ada", "token": "sk-test-token", "current_balance": 15.0,
                    "session_started": true})");
        }
        Quillmere& window = fixture.start();
        if (!configured) {
            QTest::mouseClick(find<QPushButton>(window, "back_btn"), Qt::LeftButton);
        }
        // No timer has run: this is the drawing the first frame shows.
        const MeterCanvas& canvas = *find<MeterCanvas>(window, "meter_canvas");
        QCOMPARE(canvas.width(), 390);
        QCOMPARE(drawn_width(canvas), 390.0);
        QCOMPARE(drawn_text(canvas), configured ? QStringLiteral("25.0%") : QStringLiteral("0.0%"));
    }

    // Each resize puts the redraw off by a fresh 60 ms. The first one alone would redraw at 60 ms;
    // the second comes at 40 ms and moves that to 100 ms, so the width of 490 in between is not
    // drawn.
    void redraw_waits_for_the_last_of_a_burst_of_resizes() {
        WindowFixture fixture;
        Quillmere& window =
            open_dashboard(fixture, {{"spend_allocation", 20.0}, {"current_balance", 15.0}});
        fixture.timers->advance(100);  // the redraw after the first layout
        QVERIFY(!WindowProbe(window)._redraw_after());
        QCOMPARE(drawn_width(*find<MeterCanvas>(window, "meter_canvas")), 390.0);

        window.resize(560, 560);
        // The canvas takes its new size at once, 560 - 70 = 490; it is the drawing on it that
        // waits for the timer.
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->width(), 490);
        QVERIFY(WindowProbe(window)._redraw_after());
        const auto first = *WindowProbe(window)._redraw_after();
        QCOMPARE(fixture.timers->delay_of(first), std::optional<int>(60));

        fixture.timers->advance(40);
        window.resize(600, 560);
        // The second resize must cancel the first timer and not just add another, or the burst
        // would redraw twice.
        QVERIFY(!fixture.timers->is_pending(first));
        QCOMPARE(fixture.timers->remaining_ms(*WindowProbe(window)._redraw_after()),
                 std::optional<std::int64_t>(60));

        // 59 ms and then 1 ms pin the delay from both sides: a redraw that comes early fails the
        // first check, a late one the second.
        fixture.timers->advance(59);
        QCOMPARE(drawn_width(*find<MeterCanvas>(window, "meter_canvas")), 390.0);
        fixture.timers->advance(1);
        QCOMPARE(drawn_width(*find<MeterCanvas>(window, "meter_canvas")), 530.0);
        QCOMPARE(drawn_text(*find<MeterCanvas>(window, "meter_canvas")), QStringLiteral("25.0%"));
        QVERIFY(!WindowProbe(window)._redraw_after());
    }

    void redraw_after_a_resize_shows_the_latest_update() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, {{"current_balance", 5}});  // 75 %
        const MeterCanvas& canvas = *find<MeterCanvas>(window, "meter_canvas");
        bring_balance(fixture, window, 15);  // 25 %
        window.resize(560, 560);
        window.update_dashboard_ui();
        // 60% belongs to this direct drawing alone. A redraw that repeated what the canvas last
        // showed would read 60.0%, and one that kept the opening figures 75.0%.
        find<DashboardPanel>(window, "dash")
            ->draw_meter(60.0);  // a drawing that came from no update

        fixture.timers->advance(60);
        QCOMPARE(drawn_text(canvas), QStringLiteral("25.0%"));
        QCOMPARE(drawn_width(canvas), 490.0);
    }

    // An update that stays at 75% or more must leave the running pulse timer alone. If each update
    // restarted it, updates coming faster than every 700 ms would hold the border in one colour.
    void pulse_alternates_from_red_and_keeps_its_phase() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, {{"current_balance", 5}});  // 75 %
        MeterCanvas& canvas = *find<MeterCanvas>(window, "meter_canvas");
        QCOMPARE(canvas.highlight_thickness(), 2);
        QCOMPARE(canvas.highlight_color(), QStringLiteral("#ff4d4d"));
        QCOMPARE(fixture.timers->delay_of(*WindowProbe(window)._pulse_after()),
                 std::optional<int>(700));

        fixture.timers->advance(700);
        QCOMPARE(canvas.highlight_color(), QStringLiteral("#1e3a5f"));
        fixture.timers->advance(700);
        QCOMPARE(canvas.highlight_color(), QStringLiteral("#ff4d4d"));

        fixture.timers->advance(200);
        const auto step = *WindowProbe(window)._pulse_after();
        bring_balance(fixture, window, 4);  // 80 %, 100 ms
        window.update_dashboard_ui();
        QCOMPARE(*WindowProbe(window)._pulse_after(), step);
        // 700 less the 200 advanced above and the 100 spent in bring_balance().
        QCOMPARE(fixture.timers->remaining_ms(step), std::optional<std::int64_t>(400));
        QCOMPARE(canvas.highlight_color(), QStringLiteral("#ff4d4d"));
        QCOMPARE(canvas.highlight_thickness(), 2);
    }

    // A pulse step every 700 ms, all day long while usage stays high: it repaints the border's
    // ring of the meter and nothing else of the window.
    void pulse_step_repaints_only_the_border() {
        WindowFixture fixture;
        Quillmere& window = open_dashboard(fixture, {{"current_balance", 5}});  // 75 %
        MeterCanvas& canvas = *find<MeterCanvas>(window, "meter_canvas");
        // A window that is not exposed gets no paint events, and there would be nothing to record.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The redraw after the first layout (60 ms) and its paints, 100 ms before the next step.
        // Widgets paint when the update request posted to the window is delivered.
        fixture.timers->advance(600);
        QCoreApplication::processEvents();

        // Created after the pending paints are flushed, so that what it records comes from the
        // pulse step.
        PaintsOfTheWindow paints;
        fixture.timers->advance(100);
        QCoreApplication::processEvents();
        QVERIFY(!paints.painted.empty());
        QCOMPARE(paints.painted.size(), std::size_t{1});
        QCOMPARE(paints.painted.begin()->first, static_cast<QObject*>(&canvas));
        const QRect whole = canvas.rect();
        // A frame 2 wide: the whole rectangle without the same one drawn in by 2 on each side. At
        // 390 by 34 that is 13260 - 386 * 30 = 1680 pixels.
        QCOMPARE(paints.painted.begin()->second,
                 QRegion(whole).subtracted(QRegion(whole.adjusted(2, 2, -2, -2))));
    }

    void update_below_75_removes_the_border_at_once() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, {{"current_balance", 4}});
        const auto step = *WindowProbe(window)._pulse_after();
        bring_balance(fixture, window, 5.01);  // 74.95 %, 100 ms
        window.update_dashboard_ui();
        // No timer is advanced after the update, so it is the update itself that takes the border
        // off and cancels the step.
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->highlight_thickness(), 0);
        QVERIFY(!WindowProbe(window)._pulse_after());
        QVERIFY(!fixture.timers->is_pending(step));

        // Back at 75 % the pulse starts over with red.
        fixture.timers->advance(200);
        bring_balance(fixture, window, 5);  // 100 ms
        window.update_dashboard_ui();
        QCOMPARE(find<MeterCanvas>(window, "meter_canvas")->highlight_color(),
                 QStringLiteral("#ff4d4d"));
        // Red alone would not prove a fresh start: 100 + 200 + 100 = 400 ms after opening, the old
        // pulse would still be red, but with 300 ms left instead of 700.
        QCOMPARE(fixture.timers->remaining_ms(*WindowProbe(window)._pulse_after()),
                 std::optional<std::int64_t>(700));
    }

    void pulse_step_notices_a_drop_below_75_without_an_update() {
        WindowFixture fixture;
        // A save stores the new figures, then announces the token it could keep in memory
        // only: while that box is open, the dashboard still shows the figures from before.
        fixture.credentials->available = false;
        Quillmere& window = open_dashboard(fixture, {{"current_balance", 2}});
        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        QTest::keyClicks(find<QLineEdit>(window, "user_entry"), QStringLiteral("ada"));
        QTest::keyClicks(find<QLineEdit>(window, "token_entry"), QStringLiteral("sk-typed"));
        QTest::keyClicks(find<QLineEdit>(window, "budget_entry"), QStringLiteral("20"));
        fixture.service->set_balance({true, "Valid", 6.0, "USD"});  // 70 %
        // No passing run leaves these values behind, so the test fails if the callback below is
        // not reached. The checks follow the click because a failing QCOMPARE inside the lambda
        // would return from the lambda and not from the test.
        int thickness_before = -1;
        int thickness_after_a_step = -1;
        bool pulsing_after_a_step = true;
        int thickness_later = -1;
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box& box) {
            // The welcome box of a start without an account may come meanwhile.
            if (box.kind != QStringLiteral("warning")) {
                return;
            }
            auto* canvas = find<MeterCanvas>(window, "meter_canvas");
            thickness_before = canvas->highlight_thickness();
            fixture.timers->advance(700);
            thickness_after_a_step = canvas->highlight_thickness();
            pulsing_after_a_step = WindowProbe(window)._pulse_after().has_value();
            // Two more periods, to see that the border does not come back on a later step.
            fixture.timers->advance(1400);
            thickness_later = canvas->highlight_thickness();
        };
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        QCOMPARE(thickness_before, 2);

        QCOMPARE(thickness_after_a_step, 0);
        QVERIFY(!pulsing_after_a_step);
        QCOMPARE(thickness_later, 0);
    }
};

}  // namespace quillmere

// Sets up the QApplication that the widgets and the filter on qApp need. The .moc include has to
// follow the class, as Q_OBJECT is used in a .cpp.
QTEST_MAIN(quillmere::TestUsageMeter)
#include "test_usage_meter.moc"
