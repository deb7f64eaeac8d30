/*
 * Table-driven Qt tests that pin how read_balance_body turns the text of a balance response into a
 * message, a balance with its currency, an optional pair of parts and an optional availability. A
 * slot ending in `_data` fills the table for the slot of the same name, which then runs once per
 * row, so a new case is a new row. Small builders wrap JSON fragments so that a row shows only
 * what it varies. The bodies go straight to the reader, without any network.
 */
#include "net/balance_body_reader.h"

#include <QtTest>

#include <string>

using quillmere::read_balance_body;

namespace {

// Three outcomes are told apart by these exact texts: a balance was read, the body offers none, or
// something in it could not be read. They are compared whole, so a change of wording in the reader
// has to be made here too.
const QString VALID = "Valid";
const QString NO_INFO = "Key valid (no balance info)";
const QString FAILED = "Key valid (balance fetch failed)";

// The argument is pasted in as raw JSON and not checked, so a row can pass any kind of value:
// infos("null") gives {"balance_infos":null}.
QByteArray infos(const QByteArray& entries) {
    return "{\"balance_infos\":" + entries + "}";
}

// The total is raw JSON as well, so a text needs its own quotes: usd("12.5") is a number,
// usd("\"0.00\"") a text. The result starts with its opening brace, which reads_availability_data
// relies on.
QByteArray usd(const QByteArray& total) {
    return infos("[{\"currency\":\"USD\",\"total_balance\":" + total + "}]");
}

}  // namespace

class TestBalanceBodyReader : public QObject {
    Q_OBJECT

  private slots:
    // The rows go from the outside in: the whole body, the list, the total, then the choice among
    // several entries.
    void reads_body_data() {
        // Row values are streamed in the order of these columns and must have their types, hence
        // 0.0 rather than 0 for the balance.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("currency");

        // A body that is not a JSON object counts as a failed fetch, not as missing information.
        // Rows without a balance expect 0.0 and "USD" as the fallback.
        QTest::newRow("HTML page")
            << QByteArray("<html><body>Bad gateway</body></html>") << FAILED << 0.0 << "USD";
        QTest::newRow("JSON array")
            << QByteArray("[{\"currency\":\"USD\"}]") << FAILED << 0.0 << "USD";
        QTest::newRow("JSON text") << QByteArray("\"12.00\"") << FAILED << 0.0 << "USD";
        QTest::newRow("empty body") << QByteArray() << FAILED << 0.0 << "USD";
        QTest::newRow("truncated object")
            << QByteArray("{\"balance_infos\":[{\"currency\":\"USD\"") << FAILED << 0.0 << "USD";

        // From here on the body is an object. A list that is absent or holds an empty value of
        // whatever type (null, false, 0, "", [] or {}) means no information.
        QTest::newRow("no balance_infos")
            << QByteArray("{\"is_available\":true}") << NO_INFO << 0.0 << "USD";
        QTest::newRow("infos empty array") << infos("[]") << NO_INFO << 0.0 << "USD";
        QTest::newRow("infos null") << infos("null") << NO_INFO << 0.0 << "USD";
        QTest::newRow("infos false") << infos("false") << NO_INFO << 0.0 << "USD";
        QTest::newRow("infos 0") << infos("0") << NO_INFO << 0.0 << "USD";
        QTest::newRow("infos empty text") << infos("\"\"") << NO_INFO << 0.0 << "USD";
        QTest::newRow("infos empty object") << infos("{}") << NO_INFO << 0.0 << "USD";
        // A value that is neither empty nor an array is a failure, even an object with the very
        // members of a good entry.
        QTest::newRow("infos text") << infos("\"USD 5\"") << FAILED << 0.0 << "USD";
        QTest::newRow("infos object")
            << infos("{\"currency\":\"USD\",\"total_balance\":5}") << FAILED << 0.0 << "USD";
        QTest::newRow("infos true") << infos("true") << FAILED << 0.0 << "USD";
        QTest::newRow("infos number") << infos("3") << FAILED << 0.0 << "USD";

        QTest::newRow("USD number") << usd("12.5") << VALID << 12.5 << "USD";
        QTest::newRow("USD whole number") << usd("40") << VALID << 40.0 << "USD";
        // Contrast with the number 0.0 further down: the text "0.00" is not an empty text, so it
        // is a real balance of zero and reads as valid.
        QTest::newRow("USD text 0.00 is not empty") << usd("\"0.00\"") << VALID << 0.0 << "USD";
        QTest::newRow("USD below zero") << usd("-3.25") << VALID << -3.25 << "USD";
        // A balance beyond a double's range would show, and be stored, as infinity.
        QTest::newRow("USD number beyond a double") << usd("1e400") << FAILED << 0.0 << "USD";
        // A double ends near 1.8e308, so this text overflows just as the number above does, and on
        // the negative side.
        QTest::newRow("USD text beyond a double") << usd("\"-1e400\"") << FAILED << 0.0 << "USD";
        // Which texts are numbers is parse_decimal's table; here one of each outcome.
        QTest::newRow("text with blanks") << usd("\" \\t42.50 \\n\"") << VALID << 42.5 << "USD";
        QTest::newRow("text n/a") << usd("\"n/a\"") << FAILED << 0.0 << "USD";
        // As a total, true is taken for the number 1; as one of the parts it is refused, see "paid
        // true" below.
        QTest::newRow("true counts as 1") << usd("true") << VALID << 1.0 << "USD";
        QTest::newRow("non-empty array") << usd("[5]") << FAILED << 0.0 << "USD";
        QTest::newRow("non-empty object") << usd("{\"amount\":5}") << FAILED << 0.0 << "USD";
        // The rule for empty values holds for the total too: an entry with an empty total is
        // passed over, and with no other entry left the answer is no information.
        QTest::newRow("total null") << usd("null") << NO_INFO << 0.0 << "USD";
        QTest::newRow("total false") << usd("false") << NO_INFO << 0.0 << "USD";
        QTest::newRow("total 0.0") << usd("0.0") << NO_INFO << 0.0 << "USD";
        QTest::newRow("total empty text") << usd("\"\"") << NO_INFO << 0.0 << "USD";
        QTest::newRow("total empty array") << usd("[]") << NO_INFO << 0.0 << "USD";
        QTest::newRow("total absent")
            << infos("[{\"currency\":\"USD\"}]") << NO_INFO << 0.0 << "USD";

        // The EUR total is readable, yet only the CNY entry counts, so the result is 110 and not
        // 9.
        QTest::newRow("EUR passed over for CNY text")
            << infos(
                   "[{\"currency\":\"EUR\",\"total_balance\":9},"
                   "{\"currency\":\"CNY\",\"total_balance\":\"110.00\"}]")
            << VALID << 110.0 << "CNY";
        // A numeric 0 does not end the search; the next entry with a known currency and a total
        // that is not empty is taken.
        QTest::newRow("USD 0 is empty, CNY taken")
            << infos(
                   "[{\"currency\":\"USD\",\"total_balance\":0},"
                   "{\"currency\":\"CNY\",\"total_balance\":\"7.5\"}]")
            << VALID << 7.5 << "CNY";
        // Position decides and not the currency: CNY 70 stands first, so the USD entry after it is
        // not taken.
        QTest::newRow("first qualifying entry wins")
            << infos(
                   "[{\"currency\":\"CNY\",\"total_balance\":\"70\"},"
                   "{\"currency\":\"USD\",\"total_balance\":\"10\"}]")
            << VALID << 70.0 << "CNY";
        // Currency codes are matched exactly, with neither case folding nor trimming, and a code
        // that does not match is skipped rather than treated as an error.
        QTest::newRow("lower-case usd passed over")
            << infos("[{\"currency\":\"usd\",\"total_balance\":5}]") << NO_INFO << 0.0 << "USD";
        QTest::newRow("currency with blank passed over")
            << infos("[{\"currency\":\"USD \",\"total_balance\":5}]") << NO_INFO << 0.0 << "USD";
        QTest::newRow("currency not text passed over")
            << infos("[{\"currency\":1,\"total_balance\":5}]") << NO_INFO << 0.0 << "USD";
        QTest::newRow("currency absent passed over")
            << infos("[{\"total_balance\":5},{\"currency\":\"USD\",\"total_balance\":6}]") << VALID
            << 6.0 << "USD";
        // An entry that is not an object spoils the whole body when it comes before the first
        // qualifying one, unlike an entry with a foreign currency, which is skipped.
        QTest::newRow("number entry before a good one")
            << infos("[5,{\"currency\":\"USD\",\"total_balance\":5}]") << FAILED << 0.0 << "USD";
        QTest::newRow("null entry before a good one")
            << infos("[null,{\"currency\":\"USD\",\"total_balance\":5}]") << FAILED << 0.0 << "USD";
        // The same bad entry does no harm here, because the search has already ended at the good
        // one.
        QTest::newRow("good entry before a number")
            << infos("[{\"currency\":\"USD\",\"total_balance\":5},5]") << VALID << 5.0 << "USD";
        QTest::newRow("bad balance after the first qualifying entry is never read")
            << infos(
                   "[{\"currency\":\"USD\",\"total_balance\":5},"
                   "{\"currency\":\"CNY\",\"total_balance\":\"n/a\"}]")
            << VALID << 5.0 << "USD";
        // The currency has to be looked at before the total; the other way round, "n/a" in the EUR
        // entry would fail the body.
        QTest::newRow("unreadable balance in a skipped currency is not read")
            << infos(
                   "[{\"currency\":\"EUR\",\"total_balance\":\"n/a\"},"
                   "{\"currency\":\"USD\",\"total_balance\":5}]")
            << VALID << 5.0 << "USD";
        // Neither the unreadable granted part nor the false availability changes the message or
        // the balance.
        QTest::newRow("other members ignored")
            << QByteArray(
                   "{\"is_available\":false,\"balance_infos\":[{\"currency\":\"USD\","
                   "\"total_balance\":\"3.10\",\"granted_balance\":\"x\"}],\"extra\":[1]}")
            << VALID << 3.1 << "USD";
    }

    void reads_body() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(double, balance);
        QFETCH(QString, currency);

        // The size is passed along so that the whole array is copied, whatever bytes it holds, and
        // an empty one becomes an empty string.
        const auto result = read_balance_body(std::string(body.constData(), body.size()));

        // Once the service has taken the token, nothing in this body can make it unverified.
        QVERIFY(result.ok);
        QCOMPARE(QString::fromStdString(result.message), message);
        // QCOMPARE allows doubles a tiny relative difference, which shrinks to nothing at zero, so
        // an expected 0.0 must be met exactly.
        QCOMPARE(result.balance, balance);
        QCOMPARE(QString::fromStdString(result.currency), currency);
    }

    // The parts come from the entry whose total is the balance, and only as a pair of numbers;
    // the balance stays the total whatever they say.
    void reads_parts_data() {
        // The columns name paid before granted, while the JSON in the rows mostly has them the
        // other way round: topped_up_balance is paid, granted_balance is granted.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("has_parts");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("granted");

        // The total is fixed at 20.00 and followed by a comma, so the members passed in must not
        // be empty or the JSON would break.
        const auto entry = [](const QByteArray& members) {
            return infos("[{\"currency\":\"USD\",\"total_balance\":\"20.00\"," + members + "}]");
        };
        QTest::newRow("both as text")
            << entry("\"granted_balance\":\"2.50\",\"topped_up_balance\":\"17.50\"") << 20.0 << true
            << 17.5 << 2.5;
        QTest::newRow("both as numbers")
            << entry("\"granted_balance\":2.5,\"topped_up_balance\":17.5") << 20.0 << true << 17.5
            << 2.5;
        QTest::newRow("nothing granted")
            << entry("\"granted_balance\":\"0.00\",\"topped_up_balance\":\"20.00\"") << 20.0 << true
            << 20.0 << 0.0;
        // 1 and 1 make 2 and not 20, yet both are handed on; the sum is not held against the
        // total.
        QTest::newRow("parts that do not add up are told as they are")
            << entry("\"granted_balance\":1,\"topped_up_balance\":1") << 20.0 << true << 1.0 << 1.0;
        // One part alone gives no pair at all. The zeros in such rows only fill the columns and
        // are not compared.
        QTest::newRow("granted missing")
            << entry("\"topped_up_balance\":\"17.50\"") << 20.0 << false << 0.0 << 0.0;
        QTest::newRow("paid missing")
            << entry("\"granted_balance\":\"2.50\"") << 20.0 << false << 0.0 << 0.0;
        QTest::newRow("granted not a number")
            << entry("\"granted_balance\":\"n/a\",\"topped_up_balance\":\"17.50\"") << 20.0 << false
            << 0.0 << 0.0;
        QTest::newRow("paid null")
            << entry("\"granted_balance\":\"2.50\",\"topped_up_balance\":null") << 20.0 << false
            << 0.0 << 0.0;
        QTest::newRow("paid true")
            << entry("\"granted_balance\":\"2.50\",\"topped_up_balance\":true") << 20.0 << false
            << 0.0 << 0.0;
        QTest::newRow("paid beyond a double")
            << entry("\"granted_balance\":\"2.50\",\"topped_up_balance\":\"1e400\"") << 20.0
            << false << 0.0 << 0.0;
        // The EUR entry has both parts, but the total comes from the CNY entry, which has none, so
        // no pair may appear.
        QTest::newRow("parts of a skipped entry are not taken")
            << infos(
                   "[{\"currency\":\"EUR\",\"total_balance\":9,\"granted_balance\":1,"
                   "\"topped_up_balance\":8},{\"currency\":\"CNY\",\"total_balance\":\"7\"}]")
            << 7.0 << false << 0.0 << 0.0;
    }

    void reads_parts() {
        QFETCH(QByteArray, body);
        QFETCH(double, balance);
        QFETCH(bool, has_parts);
        QFETCH(double, paid);
        QFETCH(double, granted);

        const auto result = read_balance_body(std::string(body.constData(), body.size()));

        // Each row has a readable total, so a bad part must never turn the message into a failure.
        QCOMPARE(QString::fromStdString(result.message), VALID);
        QCOMPARE(result.balance, balance);
        QCOMPARE(result.parts.has_value(), has_parts);
        // The pair may only be looked into when it exists.
        if (has_parts) {
            QCOMPARE(result.parts->paid, paid);
            QCOMPARE(result.parts->granted, granted);
        }
    }

    // `is_available` is read wherever the body is an object, even one without a balance.
    void reads_availability_data() {
        QTest::addColumn<QByteArray>("body");
        // A text rather than a bool, because there are three states to tell apart: true, false and
        // not said.
        QTest::addColumn<QString>("available");

        // mid(1) drops the opening brace of usd("5"), so the two pieces join into one object:
        // {"is_available":true,"balance_infos":[...]}.
        QTest::newRow("true") << QByteArray("{\"is_available\":true,") + usd("5").mid(1) << "true";
        QTest::newRow("false with a balance")
            << QByteArray("{\"is_available\":false,") + usd("5").mid(1) << "false";
        QTest::newRow("false without balance info")
            << QByteArray("{\"is_available\":false}") << "false";
        // A list that cannot be read does not stop the availability from being read.
        QTest::newRow("false with unreadable entries")
            << QByteArray("{\"is_available\":false,\"balance_infos\":\"x\"}") << "false";
        QTest::newRow("absent") << usd("5") << "unknown";
        // Only a JSON boolean counts; the text "false" and the number 0 leave the value unset
        // instead of being converted.
        QTest::newRow("text false is not said")
            << QByteArray("{\"is_available\":\"false\"}") << "unknown";
        QTest::newRow("0 is not said") << QByteArray("{\"is_available\":0}") << "unknown";
        QTest::newRow("not an object") << QByteArray("[{\"is_available\":false}]") << "unknown";
    }

    void reads_availability() {
        QFETCH(QByteArray, body);
        QFETCH(QString, available);

        const auto result = read_balance_body(std::string(body.constData(), body.size()));

        // The first test asks whether there is a value, the second what it is; the order matters,
        // since an empty optional must not be dereferenced.
        const QString read = !result.available   ? QStringLiteral("unknown")
                             : *result.available ? QStringLiteral("true")
                                                 : QStringLiteral("false");
        QCOMPARE(read, available);
    }

    // A parser that calls itself for each level could run out of stack here; the reader has to
    // return an ordinary failure instead.
    void survives_a_deeply_nested_body() {
        const std::size_t depth = 200000;
        // The brackets balance, so the body is not cut short. Its list holds an array where an
        // object belongs, so a failure is right at whatever depth the reader gives up.
        const auto result = read_balance_body("{\"balance_infos\":" + std::string(depth, '[') +
                                              std::string(depth, ']') + "}");
        QCOMPARE(QString::fromStdString(result.message), FAILED);
    }
};

// Runs the slots without creating an application object. The moc file included below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestBalanceBodyReader)
#include "test_balance_body_reader.moc"
