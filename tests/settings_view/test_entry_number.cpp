/*
 * Checks how val() turns the text of an entry into a number. Each row pairs a text with the
 * expected result, and the test passes the text to val() with a fallback of 50.
 */
#include "settings_view/entry_number.h"

#include <QtTest>

using quillmere::val;

class TestEntryNumber : public QObject {
    Q_OBJECT
  private slots:
    void reads_the_preview_entries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // The fallback is 50 throughout, so that a wrong fallback shows.
        QTest::newRow("plain") << "12.5" << 12.5;
        QTest::newRow("blanks around") << "  7 \t" << 7.0;
        QTest::newRow("thousands separators") << "1,234,567" << 1234567.0;
        // Commas are dropped without a check for groups of three, so this is 100 and not 1.
        QTest::newRow("comma taken as a separator") << "1,00" << 100.0;
        QTest::newRow("separators and decimals") << "1,234.5" << 1234.5;
        // Only blanks at the ends are trimmed; one left inside makes the text invalid, giving 50.
        QTest::newRow("blanks inside separators are not trimmed") << "1, 000" << 50.0;
        QTest::newRow("no-break and thin spaces around")
            << QString::fromUtf8("\u00a012.5\u2009") << 12.5;
        QTest::newRow("narrow no-break space in separators")
            << QString::fromUtf8("\u202f1,234\u202f") << 1234.0;
        QTest::newRow("inner no-break space") << QString::fromUtf8("1\u00a0000") << 50.0;
        // Only ASCII digits count, here and in the next row.
        QTest::newRow("full-width digits") << QString::fromUtf8("\uff11\uff12") << 50.0;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662") << 50.0;
        QTest::newRow("negative") << "-5" << -5.0;
        QTest::newRow("exponent") << "4e7" << 40000000.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        // val() does not limit the range; that is left to its caller.
        QTest::newRow("out of range is kept") << "150" << 150.0;
        QTest::newRow("empty") << "" << 50.0;
        QTest::newRow("only blanks") << "   " << 50.0;
        QTest::newRow("only separators") << ",,," << 50.0;
        QTest::newRow("letters") << "abc" << 50.0;
        QTest::newRow("percent sign") << "50%" << 50.0;
        // Common parsers accept "inf" and "nan", but a result must be finite.
        QTest::newRow("infinity") << "inf" << 50.0;
        QTest::newRow("not a number") << "nan" << 50.0;
        QTest::newRow("overflowing exponent") << "1e400" << 50.0;
        QTest::newRow("two points") << "1.2.3" << 50.0;
    }
    void reads_the_preview_entries() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(val(text.toStdString(), 50), expected);
    }
};

QTEST_APPLESS_MAIN(TestEntryNumber)
#include "test_entry_number.moc"
