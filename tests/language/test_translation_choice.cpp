/*
 * Checks choose_translation() against a table of language lists, the translations on hand and the
 * one expected. The rows go from a single Simplified file, through none at all, to two files side
 * by side, so that fallback by script and preference by territory are tried apart.
 */
#include "language/translation_choice.h"

#include <QtTest>

using namespace quillmere;

// Which translation a user's language list, written as in LANGUAGE (colon-separated), chooses.
class TestTranslationChoice : public QObject {
    Q_OBJECT
  private slots:
    void chooses_by_language_and_script_data() {
        QTest::addColumn<QString>("languages");
        QTest::addColumn<QStringList>("translations");
        QTest::addColumn<QString>("chosen");  // empty: the English source texts
        const QStringList simplified{"zh_CN"};
        QTest::newRow("China") << "zh_CN" << simplified << "zh_CN";
        QTest::newRow("bare Chinese") << "zh" << simplified << "zh_CN";
        QTest::newRow("Singapore") << "zh_SG" << simplified << "zh_CN";
        QTest::newRow("Singapore, tag with script") << "zh-Hans-SG" << simplified << "zh_CN";
        QTest::newRow("bare Simplified") << "zh-Hans" << simplified << "zh_CN";
        // The language matches but the script does not: these places write Traditional Chinese, so
        // a Simplified file is not offered to them.
        QTest::newRow("Taiwan") << "zh_TW" << simplified << "";
        QTest::newRow("Hong Kong") << "zh_HK" << simplified << "";
        QTest::newRow("Macao") << "zh_MO" << simplified << "";
        QTest::newRow("bare Traditional") << "zh-Hant" << simplified << "";
        QTest::newRow("Traditional, then Simplified") << "zh_TW:zh_SG" << simplified << "zh_CN";
        // An entry that nothing serves is skipped and the next one gets its turn.
        QTest::newRow("French, then Chinese") << "fr_FR:zh_SG" << simplified << "zh_CN";
        QTest::newRow("unknown name, then Chinese") << "qq:zh" << simplified << "zh_CN";
        // English ends the search, because the source texts already serve it; the zh_CN behind it
        // is never reached.
        QTest::newRow("English before Chinese") << "en_GB:zh_CN" << simplified << "";
        QTest::newRow("C before Chinese") << "C:zh_CN" << simplified << "";
        QTest::newRow("nothing asked") << "" << simplified << "";
        QTest::newRow("no translations") << "zh_CN" << QStringList{} << "";
        // Once a Traditional translation exists, it serves every Traditional locale, and each
        // territory's own translation wins over its script's first one.
        const QStringList both{"zh_CN", "zh_TW"};
        QTest::newRow("Hong Kong, Taiwan's file") << "zh_HK" << both << "zh_TW";
        QTest::newRow("bare Traditional, Taiwan's file") << "zh-Hant" << both << "zh_TW";
        QTest::newRow("Singapore beside Taiwan's file") << "zh_SG" << both << "zh_CN";
        const QStringList singapore_too{"zh_CN", "zh_SG"};
        QTest::newRow("Singapore's own file") << "zh_SG" << singapore_too << "zh_SG";
        // Both files are Simplified, and a bare zh still goes to China's.
        QTest::newRow("China beside Singapore's file") << "zh" << singapore_too << "zh_CN";
    }
    void chooses_by_language_and_script() {
        QFETCH(QString, languages);
        QFETCH(QStringList, translations);
        QFETCH(QString, chosen);
        // Skipping empty parts turns "" into an empty list rather than a list with one empty name.
        QCOMPARE(
            choose_translation(languages.split(QLatin1Char(':'), Qt::SkipEmptyParts), translations),
            chosen);
    }
};

QTEST_GUILESS_MAIN(TestTranslationChoice)
#include "test_translation_choice.moc"
