/*
 * Checks two functions by tables: wheel_alpha, which turns an opacity and one wheel event into the
 * next opacity, and opacity_method, which tells from a Qt platform's name how a window can be
 * faded. Each row of a _data slot is one run of the slot it is named after. In the wheel test each
 * result is the start for the next event, so a row can hold a whole run of notches.
 */
#include "app/window_opacity.h"

#include <QList>
#include <QPoint>
#include <QtTest>

using namespace quillmere;

class TestWindowOpacity : public QObject {
    Q_OBJECT
  private slots:
    void wheel_moves_opacity_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<QList<QPoint>>("events");  // x: wheel delta, y: button number
        QTest::addColumn<double>("expected");

        const auto notches = [](int count, int delta) { return QList<QPoint>(count, {delta, 0}); };
        QTest::newRow("one notch towards the user") << 1.0 << notches(1, -120) << 0.95;
        // A notch of 120 is worth 0.05: 1.0 - 13 * 0.05 = 0.35.
        QTest::newRow("thirteen notches reach the floor") << 1.0 << notches(13, -120) << 0.35;
        QTest::newRow("a fourteenth stays there") << 1.0 << notches(14, -120) << 0.35;
        // The notch lost at the floor is not remembered, so one notch back gives 0.35 + 0.05.
        QTest::newRow("then one notch away") << 1.0 << notches(14, -120) + notches(1, 120) << 0.40;
        QTest::newRow("never above fully opaque") << 1.0 << notches(1, 120) << 1.0;
        QTest::newRow("two notches away") << 0.5 << notches(1, 240) << 0.60;
        // 180 / 120 = 1.5 notches, or 0.075.
        QTest::newRow("a notch and a half") << 0.5 << notches(1, 180) << 0.575;
        // Less than 120 either way still counts as a full notch.
        QTest::newRow("small positive delta is one notch") << 0.5 << notches(1, 60) << 0.55;
        QTest::newRow("small negative delta is one notch") << 0.5 << notches(1, -30) << 0.45;
        // With a delta of 0 the button's number decides the direction.
        QTest::newRow("no delta, button 4 raises") << 0.5 << QList<QPoint>{{0, 4}} << 0.55;
        QTest::newRow("no delta, button 5 lowers") << 0.5 << QList<QPoint>{{0, 5}} << 0.45;
        QTest::newRow("no delta, any other button lowers") << 0.5 << QList<QPoint>{{0, 1}} << 0.45;
    }
    void wheel_moves_opacity() {
        QFETCH(double, start);
        QFETCH(QList<QPoint>, events);
        QFETCH(double, expected);
        double alpha = start;
        for (const QPoint& event : events) {
            alpha = wheel_alpha(alpha, event.x(), event.y());
        }
        // Steps of 0.05 are not exact in binary, hence the tolerance.
        QVERIFY2(qAbs(alpha - expected) < 1e-9, qPrintable(QString::number(alpha, 'g', 17)));
    }

    void opacity_method_follows_the_platform_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("method");
        const auto row = [](const char* platform, OpacityMethod method) {
            QTest::newRow(platform) << QString::fromLatin1(platform) << static_cast<int>(method);
        };
        row("xcb", OpacityMethod::window_system);
        row("windows", OpacityMethod::window_system);
        row("cocoa", OpacityMethod::window_system);
        row("wayland", OpacityMethod::painted);
        row("wayland-egl", OpacityMethod::painted);
        row("offscreen", OpacityMethod::none);
        row("eglfs", OpacityMethod::none);
        row("linuxfb", OpacityMethod::none);
        row("minimal", OpacityMethod::none);
    }
    void opacity_method_follows_the_platform() {
        QFETCH(QString, platform);
        QFETCH(int, method);
        QCOMPARE(static_cast<int>(opacity_method(platform.toStdString())), method);
    }
};

QTEST_APPLESS_MAIN(TestWindowOpacity)
#include "test_window_opacity.moc"
