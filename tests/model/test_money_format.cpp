#include "model/money_format.h"

#include <QtTest>

namespace quillmere {

// Money reads the same wherever it shows: "$" and two decimals, and, in the texts that name the
// account's currency, its code after the amount unless it is US dollars.
class TestMoneyFormat : public QObject {
    Q_OBJECT

  private slots:
    void amounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("the window's figure") << 40.0 << "" << 2 << "$40.00";
        QTest::newRow("dollars") << 12.5 << "USD" << 2 << "$12.50";
        QTest::newRow("yuan") << 40.0 << "CNY" << 2 << "$40.00 CNY";
        QTest::newRow("another code") << 7.256 << "EUR" << 2 << "$7.26 EUR";
        QTest::newRow("below zero") << -1.5 << "CNY" << 2 << "$-1.50 CNY";
        QTest::newRow("a slow pace") << 0.0012 << "CNY" << 3 << "$0.001 CNY";
        QTest::newRow("past a thousand, no separator") << 1234.5 << "USD" << 2 << "$1234.50";
    }
    void amounts() {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(format_money(amount, currency.toStdString(), decimals)),
                 text);
    }
};

}  // namespace quillmere

QTEST_MAIN(quillmere::TestMoneyFormat)
#include "test_money_format.moc"
