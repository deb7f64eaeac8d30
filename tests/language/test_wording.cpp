/*
 * Checks how placeholders in a text are filled and how a text is looked up for translation. The
 * two are separate steps: translate returns the pattern with its placeholders intact, and fill
 * puts the values in. The lookup is one function pointer shared by the process, so the tests that
 * set it also clear it.
 */
#include "words/wording.h"

#include <QtTest>

#include <string>

using namespace quillmere;

namespace {

// Joins both arguments, so the result shows that context and source each arrived in their place.
std::string bracketed(const char* context, const char* source) {
    return std::string(context) + "[" + source + "]";
}

}  // namespace

class TestWording : public QObject {
    Q_OBJECT
  private slots:
    void fill_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        const QStringList two{"3 h", "$1.35/h"};
        QTest::newRow("in order") << "≈ %1 left at %2" << two << "≈ 3 h left at $1.35/h";
        QTest::newRow("reordered") << "按 %2 计，约可用 %1" << two << "按 $1.35/h 计，约可用 3 h";
        QTest::newRow("twice") << "%1 and %1" << two << "3 h and 3 h";
        QTest::newRow("percent sign after a figure")
            << "%2 (%1 % used)" << two << "$1.35/h (3 h % used)";
        // A percent sign with no digit after it is ordinary text.
        QTest::newRow("percent sign before a letter") << "Output %" << two << "Output %";
        QTest::newRow("percent sign at the end") << "%1%" << two << "3 h%";
        QTest::newRow("argument not given") << "%1 %3" << two << "3 h %3";
        // Filling has to be a single pass. Replacing %1 and then %2 over the whole text would turn
        // "%2 x" into "x x".
        QTest::newRow("argument holding a placeholder is not filled again")
            << "%1 %2" << QStringList{"%2", "x"} << "%2 x";
        QTest::newRow("no placeholder") << "not enough data yet" << two << "not enough data yet";
    }
    void fill() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        std::vector<std::string> values;
        for (const QString& arg : args) {
            values.push_back(arg.toStdString());
        }
        QCOMPARE(QString::fromStdString(words::fill(pattern.toStdString(), values)), expected);
    }

    void translate_is_the_source_without_a_lookup() {
        words::install_lookup(nullptr);
        QCOMPARE(words::translate("Forecast", "not enough data yet"), "not enough data yet");
    }

    void translate_goes_through_the_installed_lookup() {
        words::install_lookup(&bracketed);
        const std::string text = words::translate("Forecast", "%1 min");
        // Cleared before the comparison, because a failing QCOMPARE returns at once and would
        // leave the lookup installed for later tests.
        words::install_lookup(nullptr);
        QCOMPARE(text, "Forecast[%1 min]");
        QCOMPARE(words::translate("Forecast", "%1 min"), "%1 min");
    }
};

QTEST_GUILESS_MAIN(TestWording)
#include "test_wording.moc"
