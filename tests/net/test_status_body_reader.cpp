/*
 * Feeds response bodies to read_status_body and checks the two values it returns, up and the
 * session count. The table in reads_body_data holds the rules, and reads_body runs once per row. A
 * body has to be a JSON object to count as up; a missing or empty value then means zero sessions,
 * while a value that cannot be read as a count turns the whole status down, with zero sessions.
 */
#include "net/status_body_reader.h"

#include <QtTest>

#include <string>

using quillmere::read_status_body;

class TestStatusBodyReader : public QObject {
    Q_OBJECT

  private slots:
    void reads_body_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("up");
        QTest::addColumn<qlonglong>("sessions");

        QTest::newRow("number") << QByteArray("{\"active_sessions\":2}") << true << 2LL;
        QTest::newRow("empty object") << QByteArray("{}") << true << 0LL;
        QTest::newRow("other members only") << QByteArray("{\"version\":\"1.4\"}") << true << 0LL;
        // Null, false, zero and empty values all mean no sessions with the service up, which
        // differs from an unreadable value, where up is false as well.
        QTest::newRow("null") << QByteArray("{\"active_sessions\":null}") << true << 0LL;
        QTest::newRow("false") << QByteArray("{\"active_sessions\":false}") << true << 0LL;
        QTest::newRow("zero") << QByteArray("{\"active_sessions\":0}") << true << 0LL;
        QTest::newRow("empty text") << QByteArray("{\"active_sessions\":\"\"}") << true << 0LL;
        QTest::newRow("empty array") << QByteArray("{\"active_sessions\":[]}") << true << 0LL;
        QTest::newRow("empty object value")
            << QByteArray("{\"active_sessions\":{}}") << true << 0LL;
        QTest::newRow("true") << QByteArray("{\"active_sessions\":true}") << true << 1LL;
        QTest::newRow("fraction cut") << QByteArray("{\"active_sessions\":2.5}") << true << 2LL;
        // Cutting goes toward zero, so -2.5 gives -2 where rounding down would give -3. Negative
        // counts are passed on, not raised to zero.
        QTest::newRow("negative fraction cut toward zero")
            << QByteArray("{\"active_sessions\":-2.5}") << true << -2LL;
        QTest::newRow("text digits") << QByteArray("{\"active_sessions\":\"3\"}") << true << 3LL;
        // The doubled backslash leaves \t in the JSON, which the parser turns into a real tab, so
        // the blanks to ignore are a space before and a tab after the 7.
        QTest::newRow("text with blanks")
            << QByteArray("{\"active_sessions\":\" 7\\t\"}") << true << 7LL;
        QTest::newRow("text plus sign")
            << QByteArray("{\"active_sessions\":\"+4\"}") << true << 4LL;
        QTest::newRow("text minus sign")
            << QByteArray("{\"active_sessions\":\"-1\"}") << true << -1LL;
        // Text is held to a stricter rule than a number: 2.5 as a number is cut to 2, but the same
        // digits as text are refused because only whole numbers are read there.
        QTest::newRow("text fraction")
            << QByteArray("{\"active_sessions\":\"2.5\"}") << false << 0LL;
        QTest::newRow("text exponent")
            << QByteArray("{\"active_sessions\":\"1e3\"}") << false << 0LL;
        QTest::newRow("text words") << QByteArray("{\"active_sessions\":\"two\"}") << false << 0LL;
        QTest::newRow("text sign only")
            << QByteArray("{\"active_sessions\":\"-\"}") << false << 0LL;
        QTest::newRow("text two signs")
            << QByteArray("{\"active_sessions\":\"+-3\"}") << false << 0LL;
        QTest::newRow("text blank after sign")
            << QByteArray("{\"active_sessions\":\"- 3\"}") << false << 0LL;
        QTest::newRow("text hex") << QByteArray("{\"active_sessions\":\"0x10\"}") << false << 0LL;
        // This is 2^63, one more than a signed 64-bit integer can hold; it must be refused, not
        // wrapped or clamped.
        QTest::newRow("text too large for a count")
            << QByteArray("{\"active_sessions\":\"9223372036854775808\"}") << false << 0LL;
        // 1e300 fits a double but no 64-bit integer, and converting it without a range check first
        // is undefined behaviour in C++.
        QTest::newRow("number too large for a count")
            << QByteArray("{\"active_sessions\":1e300}") << false << 0LL;
        QTest::newRow("number beyond a double")
            << QByteArray("{\"active_sessions\":1e400}") << false << 0LL;
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but would turn into -1 if it
        // were simply cast to a signed one.
        QTest::newRow("unsigned too large for a count")
            << QByteArray("{\"active_sessions\":18446744073709551615}") << false << 0LL;
        QTest::newRow("non-empty array") << QByteArray("{\"active_sessions\":[1]}") << false << 0LL;
        QTest::newRow("non-empty object")
            << QByteArray("{\"active_sessions\":{\"n\":1}}") << false << 0LL;
        QTest::newRow("not JSON") << QByteArray("<html>Hermes</html>") << false << 0LL;
        QTest::newRow("empty body") << QByteArray() << false << 0LL;
        // The array holds an object that would be valid by itself, but only the outermost value
        // counts.
        QTest::newRow("JSON array") << QByteArray("[{\"active_sessions\":2}]") << false << 0LL;
        QTest::newRow("JSON number") << QByteArray("2") << false << 0LL;
    }

    void reads_body() {
        QFETCH(QByteArray, body);
        QFETCH(bool, up);
        QFETCH(qlonglong, sessions);

        const auto status = read_status_body(std::string(body.constData(), body.size()));

        QCOMPARE(status.up, up);
        QCOMPARE(static_cast<qlonglong>(status.active_sessions), sessions);
    }
};

QTEST_APPLESS_MAIN(TestStatusBodyReader)
#include "test_status_body_reader.moc"
