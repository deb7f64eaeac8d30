/*
 * Checks which title and sentence alert_message chooses for a percentage used, with rows at the
 * steps and just below them. QtTest runs the body once for each row of the _data function, whose
 * name must stay the test's name plus that suffix.
 */
#include "model/alert_message.h"

#include <QTest>

namespace quillmere {

class TestAlertMessage : public QObject {
    Q_OBJECT
  private slots:
    void wording_follows_the_percent_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString approaching = QStringLiteral("⚠️ Approaching limit");
        const QString high = QStringLiteral("⚠️ High Usage Warning");
        const QString exceeded = QStringLiteral("🚨 BUDGET EXCEEDED");
        QTest::newRow("0, green") << 0.0 << approaching
                                  << "You have used 0.0% of your purchased amount (GREEN zone).";
        QTest::newRow("25 belongs to green")
            << 25.0 << approaching << "You have used 25.0% of your purchased amount (GREEN zone).";
        QTest::newRow("50, cyan") << 50.0 << approaching
                                  << "You have used 50.0% of your purchased amount (CYAN zone).";
        QTest::newRow("75, orange")
            << 75.0 << approaching << "You have used 75.0% of your purchased amount (ORANGE zone).";
        QTest::newRow("80, red") << 80.0 << approaching
                                 << "You have used 80.0% of your purchased amount (RED zone).";
        // The step is decided on the unrounded value: 89.96 prints as 90.0 with one decimal, yet
        // keeps the title used below 90.
        QTest::newRow("just under 90")
            << 89.96 << approaching << "You have used 90.0% of your purchased amount (RED zone).";
        QTest::newRow("90") << 90.0 << high << "You are very close to your limit.";
        // Likewise 99.99 would round to 100.0 but must not yet count as exceeded.
        QTest::newRow("just under 100") << 99.99 << high << "You are very close to your limit.";
        QTest::newRow("100") << 100.0 << exceeded << "You have used your entire purchased amount.";
    }
    void wording_follows_the_percent() {
        QFETCH(double, percent);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const AlertMessage message = alert_message(percent);
        // fromStdString decodes UTF-8, so the emoji in the titles compare correctly.
        QCOMPARE(QString::fromStdString(message.title), title);
        QCOMPARE(QString::fromStdString(message.text), text);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestAlertMessage)
#include "test_alert_message.moc"
