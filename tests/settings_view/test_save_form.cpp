/*
 * Feeds check_save_form the texts a user could type and compares its answer: either the values to
 * store or one of three problems. The tests start from a form that passes and overwrite the fields
 * they are about, so a refusal points to those fields. The returned variant is flattened to a
 * word, which lets the data tables state outcomes as plain strings and keeps failure messages
 * readable. Tables and test bodies meet by column name at run time, so a name changed in addColumn
 * must also change in QFETCH or QTEST.
 */
#include "settings_view/save_form.h"

#include <QtTest>

#include <variant>

using namespace quillmere;

namespace {

// A form that passes every test; rows change what they are about.
SaveFormTexts valid_form() {
    // Designated initializers have to follow the order in which SaveFormTexts declares its
    // members, so reordering that struct means reordering this list too.
    return SaveFormTexts{.username = "ada",
                         .token = "sk-test",
                         .amount = "20",
                         .output_share = "50",
                         .cache_hit_share = "50",
                         .threshold = "80%",
                         .calib_tokens = "0",
                         .calib_topups = "0.0",
                         .model = "deepseek-v4-flash",
                         .hermes_url = "http://127.0.0.1:9119"};
}

// Tests for the values first, because std::get throws when the variant holds the other
// alternative.
QString outcome_name(const SaveFormCheck& check) {
    if (std::holds_alternative<SaveFormValues>(check)) {
        return "saved";
    }
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a new problem is added.
    switch (std::get<SaveFormProblem>(check)) {
        case SaveFormProblem::amount_missing:
            return "amount missing";
        case SaveFormProblem::bad_number:
            return "bad number";
        case SaveFormProblem::credentials_missing:
            return "credentials missing";
    }
    // No row expects this text, so a problem without a name above fails its comparison instead of
    // passing unnoticed.
    return "?";
}

}  // namespace

// Qt Test runs the private slots in declaration order; a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestSaveForm : public QObject {
    Q_OBJECT
  private slots:
    // Each row puts one text into one field of the passing form. The first column holds a short
    // key that the test body maps to a member, not the member's own name.
    void refuses_what_cannot_be_stored_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outcome");

        // An amount that is empty or blank counts as missing, which has its own warning, and not
        // as a malformed number.
        QTest::newRow("amount empty") << "amount"
                                      << ""
                                      << "amount missing";
        QTest::newRow("amount blank") << "amount"
                                      << "  \t"
                                      << "amount missing";
        // These blanks take several bytes in UTF-8, so trimming byte by byte with isspace would
        // leave them in place and turn this into a bad number.
        QTest::newRow("amount only no-break spaces")
            << "amount" << QString::fromUtf8("\u00a0\u2009") << "amount missing";
        // Unicode classes these characters as digits, but they are not the ASCII digits a number
        // parser reads, so they must be refused and not taken as 15.
        QTest::newRow("amount in full-width digits")
            << "amount" << QString::fromUtf8("\uff11\uff15") << "bad number";
        QTest::newRow("username only a thin space")
            << "username" << QString::fromUtf8("\u2009") << "credentials missing";
        // Zero parses well but is still refused: the amount has to be above zero. The smallest
        // amount accepted in these tests is 1e-3.
        QTest::newRow("amount 0") << "amount"
                                  << "0"
                                  << "bad number";
        QTest::newRow("amount -5") << "amount"
                                   << "-5"
                                   << "bad number";
        // Thousands separators are refused here although the token count accepts them, so the two
        // fields can't share one lenient parser.
        QTest::newRow("amount 1,000") << "amount"
                                      << "1,000"
                                      << "bad number";
        QTest::newRow("amount $15") << "amount"
                                    << "$15"
                                    << "bad number";
        // C and C++ parsers such as strtod read "inf" and "nan" as numbers. NaN also compares
        // false with any bound, so a range test alone may let it through.
        QTest::newRow("amount inf") << "amount"
                                    << "inf"
                                    << "bad number";
        QTest::newRow("amount nan") << "amount"
                                    << "nan"
                                    << "bad number";
        // A double ends near 1.8e308, so this text is well formed but has no finite value.
        QTest::newRow("amount overflowing") << "amount"
                                            << "1e400"
                                            << "bad number";
        // The percent sign belongs to the threshold alone; the two shares are bare numbers.
        QTest::newRow("output 50%") << "output"
                                    << "50%"
                                    << "bad number";
        QTest::newRow("output 1,00") << "output"
                                     << "1,00"
                                     << "bad number";
        // Shares run from 0 to 100 with both ends included, so this row and the next lie just
        // outside each end.
        QTest::newRow("output 100.5") << "output"
                                      << "100.5"
                                      << "bad number";
        QTest::newRow("output -0.1") << "output"
                                     << "-0.1"
                                     << "bad number";
        QTest::newRow("cache hit 101") << "cache"
                                       << "101"
                                       << "bad number";
        QTest::newRow("cache hit letters") << "cache"
                                           << "half"
                                           << "bad number";
        QTest::newRow("threshold 150%") << "threshold"
                                        << "150%"
                                        << "bad number";
        // A fractional threshold is refused, whereas a fractional token count is cut to a whole
        // number.
        QTest::newRow("threshold not whole") << "threshold"
                                             << "80.7%"
                                             << "bad number";
        QTest::newRow("threshold without digits") << "threshold"
                                                  << "%"
                                                  << "bad number";
        QTest::newRow("threshold -1%") << "threshold"
                                       << "-1%"
                                       << "bad number";
        // A full negative token is refused, while -0.5 is accepted because it is cut to 0.
        QTest::newRow("tokens -1") << "tokens"
                                   << "-1"
                                   << "bad number";
        // The largest signed 64-bit value is about 9.22e18, so 1e19 would overflow when converted,
        // which is undefined behaviour for a floating-point source.
        QTest::newRow("tokens beyond a whole number") << "tokens"
                                                      << "1e19"
                                                      << "bad number";
        QTest::newRow("tokens letters") << "tokens"
                                        << "lots"
                                        << "bad number";
        QTest::newRow("top-ups -1") << "topups"
                                    << "-1"
                                    << "bad number";
        // Top-ups take a decimal point but no separators, like the amount and unlike the tokens.
        QTest::newRow("top-ups 1,234.5") << "topups"
                                         << "1,234.5"
                                         << "bad number";
        QTest::newRow("username empty") << "username"
                                        << ""
                                        << "credentials missing";
        QTest::newRow("username blank") << "username"
                                        << "   "
                                        << "credentials missing";
        QTest::newRow("token empty") << "token"
                                     << ""
                                     << "credentials missing";
    }
    void refuses_what_cannot_be_stored() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        // A fresh form for each row keeps one row's bad text from reaching the next.
        SaveFormTexts texts = valid_form();
        const std::string value = text.toStdString();
        // A key that matches no branch leaves the form valid. The outcome is then "saved", which
        // no row expects, so a misspelt key fails its row.
        if (field == "amount") {
            texts.amount = value;
        } else if (field == "output") {
            texts.output_share = value;
        } else if (field == "cache") {
            texts.cache_hit_share = value;
        } else if (field == "threshold") {
            texts.threshold = value;
        } else if (field == "tokens") {
            texts.calib_tokens = value;
        } else if (field == "topups") {
            texts.calib_topups = value;
        } else if (field == "username") {
            texts.username = value;
        } else if (field == "token") {
            texts.token = value;
        }
        QCOMPARE(outcome_name(check_save_form(texts)), outcome);
    }

    void tests_run_in_their_order() {
        // A wholly empty form gets only the amount's warning.
        QCOMPARE(outcome_name(check_save_form(SaveFormTexts{})), QString("amount missing"));
        // Numbers are tested before the credentials.
        SaveFormTexts texts = valid_form();
        // Two problems are present at once, missing credentials and a share above 100; the answer
        // shows which test comes first.
        texts.username.clear();
        texts.token.clear();
        texts.output_share = "200";
        QCOMPARE(outcome_name(check_save_form(texts)), QString("bad number"));
    }

    // The first six columns are typed texts and the last six the numbers expected from them. Whole
    // numbers use qint64 so that the column type is fixed whatever the struct uses.
    void reads_the_values_to_store_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("cache");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("topups");
        QTest::addColumn<double>("amount_value");
        QTest::addColumn<double>("output_value");
        QTest::addColumn<double>("cache_value");
        QTest::addColumn<qint64>("threshold_value");
        QTest::addColumn<qint64>("tokens_value");
        QTest::addColumn<double>("topups_value");

        QTest::newRow("typed values")
            << "15"
            << "70"
            << "30"
            << "85%"
            << "40000000"
            << "20" << 15.0 << 70.0 << 30.0 << qint64(85) << qint64(40000000) << 20.0;
        // An empty or blank share becomes 50 and empty calibration fields become 0, while blanks
        // around the amount are dropped.
        QTest::newRow("empty mix and calibration")
            << " 15.5 "
            << ""
            << " "
            << "100%"
            << ""
            << "" << 15.5 << 50.0 << 50.0 << qint64(100) << qint64(0) << 0.0;
        QTest::newRow("edges of the ranges")
            << "1e-3"
            << "100"
            << "0"
            << "0%"
            << "0"
            << "0" << 0.001 << 100.0 << 0.0 << qint64(0) << qint64(0) << 0.0;
        // The commas are removed first, giving 1234567.9, and the fraction is then dropped without
        // rounding: 1234567.
        QTest::newRow("tokens with separators, cut toward zero")
            << "20"
            << "50"
            << "50"
            << "80%"
            << " 1,234,567.9 "
            << "12.5" << 20.0 << 50.0 << 50.0 << qint64(80) << qint64(1234567) << 12.5;
        // Pasted from web pages: no-break, thin and narrow no-break spaces around each figure.
        QTest::newRow("Unicode blanks around every figure")
            << QString::fromUtf8("\u00a015\u00a0") << QString::fromUtf8("\u200970\u2009")
            << QString::fromUtf8("\u202f30") << QString::fromUtf8("85%\u00a0")
            << QString::fromUtf8("\u00a01,234,567\u3000") << QString::fromUtf8("\u200920.5") << 15.0
            << 70.0 << 30.0 << qint64(85) << qint64(1234567) << 20.5;
        // The sign has to be judged after the cut: -0.5 becomes 0 and is stored, where a test on
        // the typed number would refuse it.
        QTest::newRow("tokens just below zero cut to zero")
            << "20"
            << "50"
            << "50"
            << "80%"
            << "-0.5"
            << "0" << 20.0 << 50.0 << 50.0 << qint64(80) << qint64(0) << 0.0;
    }
    void reads_the_values_to_store() {
        QFETCH(QString, amount);
        QFETCH(QString, output);
        QFETCH(QString, cache);
        QFETCH(QString, threshold);
        QFETCH(QString, tokens);
        QFETCH(QString, topups);
        SaveFormTexts texts = valid_form();
        texts.amount = amount.toStdString();
        texts.output_share = output.toStdString();
        texts.cache_hit_share = cache.toStdString();
        texts.threshold = threshold.toStdString();
        texts.calib_tokens = tokens.toStdString();
        texts.calib_topups = topups.toStdString();

        const SaveFormCheck check = check_save_form(texts);
        // QCOMPARE leaves the function when it fails, so the std::get below is reached only when
        // the variant holds values.
        QCOMPARE(outcome_name(check), QString("saved"));
        const auto& values = std::get<SaveFormValues>(check);
        QTEST(values.amount, "amount_value");
        QTEST(values.output_share, "output_value");
        QTEST(values.cache_hit_share, "cache_value");
        // QTEST needs the same type as the column, hence the casts to qint64.
        QTEST(static_cast<qint64>(values.alert_threshold), "threshold_value");
        QTEST(static_cast<qint64>(values.calib_tokens), "tokens_value");
        QTEST(values.calib_topups, "topups_value");
    }

    void trims_the_texts_it_stores() {
        SaveFormTexts texts = valid_form();
        texts.username = "  ada ";
        texts.token = "\tsk-test \n";
        // A blank address is not a problem; it is stored as an empty string.
        texts.hermes_url = "  ";
        // The model name is not checked against a list, so one that differs from the default
        // passes through unchanged.
        texts.model = "deepseek-v9";
        // Copied by value, since the variant is a temporary that ends with this statement and a
        // reference into it would dangle.
        const auto values = std::get<SaveFormValues>(check_save_form(texts));
        QCOMPARE(values.username, std::string("ada"));
        QCOMPARE(values.token, std::string("sk-test"));
        QCOMPARE(values.hermes_url, std::string());
        QCOMPARE(values.model, std::string("deepseek-v9"));
    }
};

// Runs the tests without creating an application object, which is enough as long as nothing here
// needs an event loop or widgets.
QTEST_APPLESS_MAIN(TestSaveForm)
#include "test_save_form.moc"
