#include "app/window_opacity.h"

#include <QtTest>

using namespace quillmere;

class TestWindowOpacity : public QObject {
    Q_OBJECT
  private slots:
    void wheel_moves_opacity_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("button");
        QTest::addColumn<double>("expected");
        QTest::newRow("one notch towards the user") << 1.0 << -120 << 0 << 0.95;
        QTest::newRow("two notches away") << 0.5 << 240 << 0 << 0.60;
        QTest::newRow("a notch and a half") << 0.5 << 180 << 0 << 0.575;
        QTest::newRow("small positive delta is one step") << 0.5 << 60 << 0 << 0.55;
        QTest::newRow("small negative delta is one step") << 0.5 << -30 << 0 << 0.45;
        QTest::newRow("no delta, button 4 raises") << 0.5 << 0 << 4 << 0.55;
        QTest::newRow("no delta, button 5 lowers") << 0.5 << 0 << 5 << 0.45;
        QTest::newRow("no delta, other button lowers") << 0.5 << 0 << 1 << 0.45;
        QTest::newRow("never above fully opaque") << 1.0 << 120 << 0 << 1.0;
        QTest::newRow("never below the floor") << 0.35 << -240 << 0 << 0.35;
    }
    void wheel_moves_opacity() {
        QFETCH(double, start);
        QFETCH(int, delta);
        QFETCH(int, button);
        QFETCH(double, expected);
        const double alpha = clamp_alpha(start + wheel_step(delta, button) * ALPHA_PER_STEP);
        QVERIFY2(qAbs(alpha - expected) < 1e-9, qPrintable(QString::number(alpha, 'g', 17)));
    }

    void notches_reach_the_floor_and_come_back() {
        double alpha = 1.0;
        for (int notch = 0; notch < 13; ++notch) {
            alpha = clamp_alpha(alpha + wheel_step(-120, 0) * ALPHA_PER_STEP);
        }
        QVERIFY(qAbs(alpha - 0.35) < 1e-9);
        alpha = clamp_alpha(alpha + wheel_step(-120, 0) * ALPHA_PER_STEP);
        QCOMPARE(alpha, 0.35);
        alpha = clamp_alpha(alpha + wheel_step(120, 0) * ALPHA_PER_STEP);
        QVERIFY(qAbs(alpha - 0.40) < 1e-9);
    }
};

QTEST_APPLESS_MAIN(TestWindowOpacity)
#include "test_window_opacity.moc"
