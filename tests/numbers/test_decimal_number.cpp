/*
 * Checks two text helpers: parse_decimal, which yields a double only when the whole view is a
 * finite decimal number, and trim_blanks, which cuts white space from both ends of a view. The two
 * are separate steps: parse_decimal refuses " 1", so padded text has to be trimmed before it is
 * parsed. The table slots pass each text with its explicit length, and one further slot checks
 * that parsing stops at the end of the view.
 */
#include "numbers/decimal_number.h"

#include <QtTest>

namespace quillmere {

class TestDecimalNumber : public QObject {
    Q_OBJECT

  private slots:
    void parses_only_whole_finite_decimals_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");

        QTest::newRow("whole") << QByteArray("12") << true << 12.0;
        QTest::newRow("negative fraction") << QByteArray("-3.5") << true << -3.5;
        QTest::newRow("plus sign") << QByteArray("+4") << true << 4.0;
        QTest::newRow("exponent") << QByteArray("1e3") << true << 1000.0;
        QTest::newRow("capital negative exponent") << QByteArray("2.5E-2") << true << 0.025;
        QTest::newRow("explicit exponent sign") << QByteArray("7e+1") << true << 70.0;
        QTest::newRow("leading point") << QByteArray(".5") << true << 0.5;
        // A point needs a digit on at least one side: ".5" and "5." pass, while "." alone is
        // refused further down.
        QTest::newRow("trailing point") << QByteArray("5.") << true << 5.0;
        QTest::newRow("leading blank") << QByteArray(" 1") << false << 0.0;
        QTest::newRow("trailing blank") << QByteArray("1 ") << false << 0.0;
        QTest::newRow("thousands separator") << QByteArray("1,000") << false << 0.0;
        QTest::newRow("empty") << QByteArray("") << false << 0.0;
        QTest::newRow("sign alone") << QByteArray("-") << false << 0.0;
        QTest::newRow("point alone") << QByteArray(".") << false << 0.0;
        QTest::newRow("two signs") << QByteArray("+-1") << false << 0.0;
        QTest::newRow("two points") << QByteArray("1.2.3") << false << 0.0;
        QTest::newRow("exponent without mantissa") << QByteArray("e5") << false << 0.0;
        QTest::newRow("exponent without digits") << QByteArray("1e") << false << 0.0;
        QTest::newRow("exponent sign without digits") << QByteArray("1e+") << false << 0.0;
        // The standard C and C++ number readers accept "inf" and "nan", so these two rows guard
        // against handing the text to one of them unchecked.
        QTest::newRow("infinity") << QByteArray("inf") << false << 0.0;
        QTest::newRow("not a number") << QByteArray("nan") << false << 0.0;
        QTest::newRow("overflow") << QByteArray("1e999") << false << 0.0;
        QTest::newRow("negative overflow") << QByteArray("-1e999") << false << 0.0;
        // Too large and too small are treated differently: 1e999 is refused, but 1e-400, below the
        // smallest positive double of about 4.9e-324, is accepted as zero.
        QTest::newRow("too small for a double reads as zero")
            << QByteArray("1e-400") << true << 0.0;
        // The value is 1e-324, less than half the smallest positive double, so it rounds to zero.
        QTest::newRow("tiny with many leading zeros") << QByteArray("0.0001e-320") << true << 0.0;
        // The exponent alone does not decide: 12345e-320 is about 1.2e-316, which a double can
        // still hold with reduced precision, so it must not become zero.
        QTest::newRow("huge mantissa, small exponent")
            << QByteArray("12345e-320") << true << 12345e-320;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0.0;
        QTest::newRow("digit separator") << QByteArray("1_000") << false << 0.0;
    }

    void parses_only_whole_finite_decimals() {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);

        const auto parsed = parse_decimal(std::string_view(text.constData(), text.size()));
        QCOMPARE(parsed.has_value(), accepted);
        // For refused texts the value column is only a filler and is not compared.
        if (accepted) {
            // The comparison is exact because QCOMPARE allows a small relative difference between
            // doubles. Seventeen digits are enough to tell any two doubles apart in the failure
            // message.
            QVERIFY2(*parsed == value, QByteArray::number(*parsed, 'g', 17).constData());
        }
    }

    void reads_only_its_own_slice() {
        // A view into a longer buffer must not let the reader run past its end.
        const std::string_view buffer = "12.5e3";
        // Reading past the slice would give 12500 in both cases, since the buffer goes on with a
        // fraction or an exponent.
        QCOMPARE(parse_decimal(buffer.substr(0, 2)), std::optional<double>(12.0));
        QCOMPARE(parse_decimal(buffer.substr(0, 4)), std::optional<double>(12.5));
    }

    void trims_blanks_at_both_ends_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("trimmed");

        QTest::newRow("spaces") << QByteArray("  1.5 ") << QByteArray("1.5");
        QTest::newRow("tabs and line ends") << QByteArray("\t\r\n7\n") << QByteArray("7");
        QTest::newRow("inner blank kept") << QByteArray(" 1 000 ") << QByteArray("1 000");
        QTest::newRow("only blanks") << QByteArray(" \t ") << QByteArray("");
        // Figures copied from web pages carry these.
        QTest::newRow("no-break spaces") << QByteArray("\u00a015\u00a0") << QByteArray("15");
        QTest::newRow("thin and narrow no-break spaces")
            << QByteArray("\u2009\u202f1.5\u2009") << QByteArray("1.5");
        QTest::newRow("ideographic space and line separator")
            << QByteArray("\u30007\u2028") << QByteArray("7");
        QTest::newRow("next line and ogham space")
            << QByteArray("\u0085\u16809\u0085") << QByteArray("9");
        QTest::newRow("mixed with ASCII blanks")
            << QByteArray(" \u00a0 \t20\u2003 ") << QByteArray("20");
        QTest::newRow("inner no-break space kept")
            << QByteArray("1\u00a0000") << QByteArray("1\u00a0000");
        // Not white space: zero width space, word joiner, byte order mark, a broken sequence.
        QTest::newRow("zero width space kept") << QByteArray("\u200b5") << QByteArray("\u200b5");
        QTest::newRow("byte order mark kept") << QByteArray("\ufeff5") << QByteArray("\ufeff5");
        // The byte 0xC2 begins the two-byte form of the no-break space, but without its second
        // byte it is no blank and has to stay.
        QTest::newRow("lead byte alone kept") << QByteArray("5\xc2") << QByteArray("5\xc2");
        QTest::newRow("only wide blanks") << QByteArray("\u00a0\u3000") << QByteArray("");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("nothing to trim") << QByteArray("x") << QByteArray("x");
    }

    void trims_blanks_at_both_ends() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, trimmed);

        // The result is a view that may point into text, so it is compared while text is still
        // alive.
        const std::string_view result =
            trim_blanks(std::string_view(text.constData(), text.size()));
        QCOMPARE(QByteArray(result.data(), static_cast<qsizetype>(result.size())), trimmed);
    }
};

}  // namespace quillmere

QTEST_APPLESS_MAIN(quillmere::TestDecimalNumber)
#include "test_decimal_number.moc"
