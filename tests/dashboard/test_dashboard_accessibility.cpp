// What a screen reader gets from the dashboard: each stat box once, title and figure together;
// the meter as a progress bar with its percent; the refresh button named by what it shows.
#include "support/dashboard_window.h"
#include "ui/dark_theme.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

namespace quillmere {

using namespace testing;

namespace {

// Every name in the accessibility tree under `root`, as a reader walking it finds them.
void collect_names(QAccessibleInterface* root, QStringList& names) {
    if (root == nullptr || root->state().invisible) {
        return;
    }
    names << root->text(QAccessible::Name);
    for (int i = 0; i < root->childCount(); ++i) {
        collect_names(root->child(i), names);
    }
}

QAccessibleInterface* accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

}  // namespace

class TestDashboardAccessibility : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { apply_dark_theme(*qApp); }

    // Each box is one item of the tree, read as its title and its figure; neither label inside
    // it is read on its own.
    void stat_box_is_read_once_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("read");
        QTest::newRow("live balance") << "Live Balance"
                                      << "Live Balance, $3.00";
        QTest::newRow("initial spend") << "Initial Spend"
                                       << "Initial Spend, $20.00";
        QTest::newRow("rate") << "Effective Rate"
                              << "Effective Rate, 0.387/M";
        QTest::newRow("session tokens") << "Est. Tokens Used This Session"
                                        << "Est. Tokens Used This Session, 0";
    }
    void stat_box_is_read_once() {
        QFETCH(QString, title);
        QFETCH(QString, read);
        WindowFixture fixture;
        Quillmere& window = open_dashboard(
            fixture, {{"spend_allocation", 20}, {"current_balance", 3}, {"starting_balance", 3}});
        QStringList names;
        collect_names(accessible(find(window, "dash")), names);
        QStringList mentions;
        for (const QString& name : names) {
            if (name.startsWith(title)) {
                mentions << name;
            }
        }
        QVERIFY2(mentions == QStringList{read}, qPrintable(mentions.join(QStringLiteral(" / "))));
    }

    // The figure read is the one on screen after every update.
    void stat_box_follows_its_figure() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, {{"current_balance", 3}});
        QWidget* box = stat_value(window, LIVE_BALANCE)->parentWidget();
        QCOMPARE(accessible(box)->text(QAccessible::Name), QStringLiteral("Live Balance, $3.00"));
        fixture.service->set_balance({true, "Valid", 12.5, "USD"});
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();
        QCOMPARE(accessible(box)->text(QAccessible::Name), QStringLiteral("Live Balance, $12.50"));
    }

    void meter_is_a_progress_bar_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("value");
        QTest::newRow("85 %") << 15.0 << 85.0 << "85.0%";
        QTest::newRow("none used") << 100.0 << 0.0 << "0.0%";
        QTest::newRow("all used") << 0.0 << 100.0 << "100.0%";
    }
    void meter_is_a_progress_bar() {
        QFETCH(double, balance);
        QFETCH(double, percent);
        QFETCH(QString, value);
        WindowFixture fixture;
        Quillmere& window = open_dashboard(
            fixture,
            {{"spend_allocation", 100}, {"starting_balance", 100}, {"current_balance", balance}});
        QAccessibleInterface* meter = accessible(find(window, "meter_canvas"));
        QCOMPARE(int(meter->role()), int(QAccessible::ProgressBar));
        QCOMPARE(meter->text(QAccessible::Name), QStringLiteral("Usage meter"));
        QCOMPARE(meter->text(QAccessible::Value), value);
        QAccessibleValueInterface* reading = meter->valueInterface();
        QVERIFY(reading != nullptr);
        QCOMPARE(reading->currentValue().toDouble(), percent);
        QCOMPARE(reading->minimumValue().toDouble(), 0.0);
        QCOMPARE(reading->maximumValue().toDouble(), 100.0);
    }

    // While a refresh is out the button says "Refreshing..." and is read so; then it is back.
    void refresh_button_is_named_by_its_text() {
        WindowFixture fixture;
        Quillmere& window = open_account_dashboard(fixture, {{"current_balance", 20}});
        auto* button = find<QPushButton>(window, "refresh_btn");
        QCOMPARE(button->text(), QStringLiteral("Refreshing..."));
        QCOMPARE(accessible(button)->text(QAccessible::Name), QStringLiteral("Refreshing..."));
        fixture.service->set_balance({true, "Valid", 20, "USD"});
        QVERIFY(fixture.service->complete_call());
        fixture.finish_refreshes();
        QCOMPARE(button->text(), QStringLiteral("🔄 Refresh Live Balance"));
        QCOMPARE(accessible(button)->text(QAccessible::Name),
                 QStringLiteral("Refresh Live Balance"));
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestDashboardAccessibility)
#include "test_dashboard_accessibility.moc"
