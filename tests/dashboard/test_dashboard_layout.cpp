#include "dashboard/dashboard_window.h"
#include "support/layout_faults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>

namespace quillmere {

using namespace testing;

// Nothing on the dashboard overlaps or is cut, at the smallest window the user can make and at
// the design size, with and without the alert banner.
class TestDashboardLayout : public QObject {
    Q_OBJECT
  private slots:
    void nothing_overlaps_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("banner");
        for (const QSize size : {QSize(430, 520), QSize(460, 560)}) {
            for (const bool banner : {false, true}) {
                QTest::addRow("%dx%d%s", size.width(), size.height(),
                              banner ? " with the banner" : "")
                    << size << banner;
            }
        }
    }
    void nothing_overlaps() {
        QFETCH(QSize, size);
        QFETCH(bool, banner);
        WindowFixture fixture;
        // 85 % used: the banner's longest wording; a threshold of 90 keeps it away.
        Quillmere& window = open_dashboard(fixture, {{"spend_allocation", 100},
                                                     {"starting_balance", 100},
                                                     {"current_balance", 15},
                                                     {"alert_threshold", banner ? 80 : 90}});
        QCOMPARE(find<QFrame>(window, "alert_frame")->isVisible(), banner);
        window.resize(size);
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
        }
        QVERIFY(window.width() >= size.width() && window.height() >= size.height());

        QWidget* dash = find<QFrame>(window, "dash");
        QList<QWidget*> widgets;
        for (QLabel* label : dash->findChildren<QLabel*>()) {
            widgets << label;
        }
        for (QAbstractButton* button : dash->findChildren<QAbstractButton*>()) {
            widgets << button;
        }
        widgets << find(window, "meter_canvas");
        const QStringList faults = layout_faults(window, widgets);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestDashboardLayout)
#include "test_dashboard_layout.moc"
