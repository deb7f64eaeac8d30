// What a balance answer says beside the balance: its paid and granted parts, and an account that
// cannot make calls, as the Live Balance box, the tray and the desktop tell them.
#include "dashboard/stat_box_rows.h"
#include "refresh/refresh_test_settings.h"
#include "support/window_probe.h"
#include "tray/tray_icon_image.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QtTest>

#include <cmath>
#include <ctime>

namespace quillmere {

using namespace testing;

namespace {

constexpr BalanceParts SPLIT{17.5, 2.5};

BalanceResult read(double balance, std::optional<BalanceParts> parts,
                   std::optional<bool> available = std::nullopt) {
    return {true, "Valid", balance, "USD", parts, available};
}

Quillmere& started(WindowFixture& fixture, double stored = 12.5) {
    Quillmere& window = start_idle(fixture, {{"current_balance", stored}});
    fixture.settle_companion();
    return window;
}

QWidget* live_balance_box(const Quillmere& window) {
    return stat_value(window, LIVE_BALANCE)->parentWidget();
}

QStringList accounts_told(const RecordingNotifier& notifier) {
    QStringList told;
    for (const auto& [title, text] : notifier.sent) {
        if (title.startsWith(QStringLiteral("⛔"))) {
            told.append(title + QStringLiteral(" / ") + text);
        }
    }
    return told;
}

// The part of the tray's ring that the meter has not reached, at 64 px.
QString unused_ring(const RecordingTray& tray) {
    return tray.picture().pixelColor(32 - 26, 32).name();  // nine o'clock
}

}  // namespace

class TestBalanceParts : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    void parts_are_told_beside_the_balance_data() {
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("line");
        QTest::newRow("paid and granted") << true << "paid $17.50 + granted $2.50";
        QTest::newRow("not given") << false << "";
    }

    void parts_are_told_beside_the_balance() {
        QFETCH(bool, split);
        QFETCH(QString, line);
        WindowFixture fixture;
        Quillmere& window = started(fixture, 20.0);

        fixture.refresh_with(read(20.0, split ? std::optional(SPLIT) : std::nullopt));

        // The figure is the total's, whatever the parts.
        QCOMPARE(stat_value(window, LIVE_BALANCE)->text(), QStringLiteral("$20.00"));
        const QString forecast = WindowProbe(window).companion().forecast();
        QCOMPARE(live_balance_box(window)->toolTip(),
                 line.isEmpty() ? forecast : forecast + QStringLiteral("\n") + line);
        QCOMPARE(fixture.tray->tooltip,
                 QStringLiteral("Quillmere — $20.00 left of $20.00 (0.0 % used)\n") +
                     (line.isEmpty() ? QString() : line + QStringLiteral("\n")) + forecast +
                     QStringLiteral("\nupdated 12:00"));
    }

    // The parts belong to the balance shown: a failed read keeps them, a read without them
    // drops them.
    void parts_follow_the_balance_shown() {
        WindowFixture fixture;
        Quillmere& window = started(fixture, 20.0);
        fixture.refresh_with(read(20.0, SPLIT));
        fixture.refresh_with({false, "Network error - check your internet connection"});
        QVERIFY(fixture.tray->tooltip.contains(QStringLiteral("\npaid $17.50 + granted $2.50\n")));
        fixture.refresh_with(read(19.0, std::nullopt));
        QVERIFY(!fixture.tray->tooltip.contains(QStringLiteral("paid")));
        QVERIFY(!live_balance_box(window)->toolTip().contains(QStringLiteral("paid")));
    }

    // An account that cannot make calls: the tray's look and tooltip say so while it lasts, the
    // desktop hears it once each time it begins, and the window's header is left as it is.
    void an_account_that_cannot_make_calls() {
        WindowFixture fixture;
        Quillmere& window = started(fixture);
        const QString normal_ring = unused_ring(*fixture.tray);
        QCOMPARE(normal_ring, QStringLiteral("#1e3a5f"));

        fixture.refresh_with(read(12.5, std::nullopt, false));
        QVERIFY2(fixture.tray->tooltip.endsWith(QStringLiteral("\naccount cannot make calls")),
                 qPrintable(fixture.tray->tooltip));
        QCOMPARE(unused_ring(*fixture.tray), QStringLiteral("#ff4d4d"));
        QCOMPARE(fixture.tray->picture(), tray_icon_image(37.5, 64, true, false));
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Active"));
        const QStringList once{QStringLiteral(
            "⛔ Account cannot make calls / DeepSeek says this account cannot make API calls at "
            "the moment.")};
        QCOMPARE(accounts_told(*fixture.notifier), once);

        // Still so, then a read that does not say, then a failure: nothing more.
        fixture.refresh_with(read(12.5, std::nullopt, false));
        fixture.refresh_with(read(12.5, std::nullopt));
        fixture.refresh_with({false, "API error: HTTP 500"});
        QCOMPARE(accounts_told(*fixture.notifier), once);
        QVERIFY(fixture.tray->tooltip.endsWith(QStringLiteral("\naccount cannot make calls")));

        fixture.refresh_with(read(12.5, std::nullopt, true));
        QVERIFY(!fixture.tray->tooltip.contains(QStringLiteral("cannot make calls")));
        QCOMPARE(unused_ring(*fixture.tray), normal_ring);

        fixture.refresh_with(read(12.5, std::nullopt, false));
        QCOMPARE(accounts_told(*fixture.notifier).size(), 2);
    }
};

}  // namespace quillmere

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quillmere::TestBalanceParts test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_balance_parts.moc"
