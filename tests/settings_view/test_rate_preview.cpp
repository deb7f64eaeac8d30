/*
 * Types figures into the settings form and checks what follows from them: the two notes, the
 * calib_rate held in memory, and the one in the settings file. A test writes stored settings where
 * it needs them, starts the window, works the controls, mostly through run_step, and compares the
 * labels with texts built by effective() and calibrated(). The calibrated rate is top-ups less
 * balance, per million tokens: (20 - 5) / 40 million gives 0.375. Where a test asks whether the
 * file was written, it reads the file after start(), because the start can lock a rate and write
 * it too.
 */
#include "app/quillmere.h"
#include "settings_view/settings_window.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Shown for the default model as long as the figures give no calibrated rate. With both shares at
// 50 these prices give the 0.387 found in many rows: input costs (0.22 + 0.007) / 2 = 0.1135, and
// (0.66 + 0.1135) / 2 = 0.38675.
const QString DEFAULT_DOCS_NOTE =
    QStringLiteral("v4-flash docs (off-peak): in $0.22 · hit $0.007 · out $0.66 · peak 2x");
const QString DASHBOARD_40M_20 =
    QStringLiteral("40.0M tokens · $20.00 top-ups · Overall tracks your dashboard live");

// The rate is passed as text so that its rounding is part of what is compared. Effective rates
// have three decimals.
QString effective(const char* rate) {
    return QStringLiteral("Effective rate: $%1/M (per your shares)").arg(QLatin1String(rate));
}

// Calibrated rates have four decimals, so 0.375 must be passed as "0.3750".
QString calibrated(const char* rate) {
    return QStringLiteral("Calibrated rate: $%1/M — locked (matches your dashboard)")
        .arg(QLatin1String(rate));
}

// Runs one step, "name=text": types the text over an entry's content, or chooses a model id
// with the arrow keys as a keyboard user would.
void run_step(Quillmere& window, const QString& step) {
    // Only the first equals sign divides the step. With nothing after it the text is empty, and
    // the entry is cleared.
    const QString name = step.section('=', 0, 0);
    const QString text = step.section('=', 1);
    if (name == "model_menu") {
        auto* menu = find<QComboBox>(window, "model_menu");
        // Starting from the first entry makes the result independent of the stored model. The loop
        // then presses Down until the wanted id shows, three times at most, so an id that is not
        // reached ends in a failed comparison and not in an endless loop.
        menu->setCurrentIndex(0);
        for (int i = 0; i < 3 && menu->currentText() != text; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QCOMPARE(menu->currentText(), text);
        return;
    }
    type_into(find<QLineEdit>(window, name.toLatin1().constData()), text);
}

}  // namespace

class TestRatePreview : public QObject {
    Q_OBJECT
  private slots:
    // Stored calibration figures lock a rate when the form is built; a configured start builds
    // the form only when it is first shown, and takes the same lock before its first frame.
    void stored_figures_lock_the_rate_at_start_data() {
        // The account is a piece of JSON placed in front of the other settings, with its own
        // trailing comma. Left empty, it gives a first start.
        QTest::addColumn<QString>("account");
        QTest::newRow("first start, form shown") << QString();
        QTest::newRow("configured start, dashboard shown")
            << QStringLiteral(R"("username": "ada", "token": "sk-abcd", )");
    }
    void stored_figures_lock_the_rate_at_start() {
        QFETCH(QString, account);
        WindowFixture fixture;
        fixture.write_settings_file(
            (QStringLiteral("{") + account +
             QStringLiteral(
                 R"("current_balance": 5, "calib_tokens": 40000000, "calib_topups": 20})"))
                .toStdString());
        Quillmere& window = fixture.start();
        // The file is read only after the start, since the rate is expected to be in it by then:
        // (20 - 5) / 40 million tokens is 0.375 per million. It is compared again at the end,
        // because showing the form must not write it a second time.
        const std::string file_at_start = fixture.read_settings_file();
        const auto stored = nlohmann::json::parse(file_at_start);
        QVERIFY(stored.contains("calib_rate"));
        QCOMPARE(stored.at("calib_rate").get<double>(), 0.375);

        window.show_settings();
        QCOMPARE(find<QLabel>(window, "rate_note")->text(), calibrated("0.3750"));
        QCOMPARE(find<QLabel>(window, "docs_note")->text(), DASHBOARD_40M_20);
        QCOMPARE(fixture.read_settings_file(), file_at_start);
    }

    void notes_follow_key_releases_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("rate_note");
        QTest::addColumn<QString>("docs_note");
        QTest::addColumn<double>("calib_rate");
        QTest::addColumn<bool>("file_written");

        // The pro prices at equal shares: input (0.66 + 0.022) / 2 = 0.341, then (1.98 + 0.341) /
        // 2 = 1.1605, shown as 1.161. A rate from the price list is not locked, so calib_rate
        // stays 0 and the file is left alone.
        QTest::newRow("v4-pro chosen")
            << "{}" << QStringList{"model_menu=deepseek-v4-pro"} << effective("1.161")
            << "v4-pro docs (off-peak): in $0.66 · hit $0.022 · out "
               "$1.98 · peak 2x"
            << 0.0 << false;
        QTest::newRow("vision short name")
            << "{}" << QStringList{"model_menu=deepseek-v4-flash-vision-exp"} << effective("0.387")
            << "v4-vision docs (off-peak): in $0.22 · hit $0.007 · out $0.66 · peak 2x" << 0.0
            << false;
        // A model that is not known is reckoned at the flash prices, but the note names it by its
        // full id. With 70 % output: 0.7 × 0.66 + 0.3 × 0.1135 = 0.49605.
        QTest::newRow("unknown id stored")
            << R"({"model": "deepseek-v9"})" << QStringList{"output_share_entry=70"}
            << effective("0.496")
            << "deepseek-v9 docs (off-peak): in $0.22 · hit "
               "$0.007 · out $0.66 · peak 2x"
            << 0.0 << false;
        // The comma is dropped wherever it stands, so this is 100 and not 1. Output alone is then
        // left, at 0.66.
        QTest::newRow("output 1,00 reads 100")
            << "{}" << QStringList{"output_share_entry=1,00"} << effective("0.660")
            << DEFAULT_DOCS_NOTE << 0.0 << false;
        QTest::newRow("output 150 counts as 100")
            << "{}" << QStringList{"output_share_entry=150"} << effective("0.660")
            << DEFAULT_DOCS_NOTE << 0.0 << false;
        // With no output only the input price remains, 0.1135, shown as 0.114.
        QTest::newRow("output -5 counts as 0")
            << "{}" << QStringList{"output_share_entry=-5"} << effective("0.114")
            << DEFAULT_DOCS_NOTE << 0.0 << false;
        // The stored share is 70, which would give 0.496. The expected 0.387 shows that text that
        // is no number falls back to 50 and not to the stored value.
        QTest::newRow("output letters count as 50")
            << R"({"output_share": 70})" << QStringList{"output_share_entry=half"}
            << effective("0.387") << DEFAULT_DOCS_NOTE << 0.0 << false;
        QTest::newRow("output empty counts as 50")
            << R"({"output_share": 70})" << QStringList{"output_share_entry="} << effective("0.387")
            << DEFAULT_DOCS_NOTE << 0.0 << false;
        // All input comes from the cache and there is no output, so the rate is the bare hit
        // price.
        QTest::newRow("cache hit 100, output 0")
            << "{}" << QStringList{"cache_hit_share_entry=100", "output_share_entry=0"}
            << effective("0.007") << DEFAULT_DOCS_NOTE << 0.0 << false;
        QTest::newRow("calibration locks")
            << R"({"current_balance": 5})"
            << QStringList{"calib_tokens_entry=40,000,000", "calib_topups_entry=20"}
            << calibrated("0.3750") << DASHBOARD_40M_20 << 0.375 << true;
        // The note follows the figures typed, 0.3750, while the stored rate of 0.5 stays as it is.
        // The two may differ, and the file is not touched.
        QTest::newRow("rate already locked")
            << R"({"current_balance": 5, "calib_rate": 0.5})"
            << QStringList{"calib_tokens_entry=40,000,000", "calib_topups_entry=20"}
            << calibrated("0.3750") << DASHBOARD_40M_20 << 0.5 << false;
        // Locked while the form was built, before it showed: typing does not move it.
        QTest::newRow("rate locked while building")
            << R"({"current_balance": 5, "calib_tokens": 40000000, "calib_topups": 20})"
            << QStringList{"calib_tokens_entry=80000000"} << calibrated("0.1875")
            << "80.0M tokens · $20.00 top-ups · Overall tracks your dashboard live" << 0.375
            << false;
        // The rate is worked out with the fraction, 15 / 1500.7 × 1,000,000 = 9995.3355, while the
        // note gives the count in whole thousands.
        QTest::newRow("fractional tokens")
            << R"({"current_balance": 5})"
            << QStringList{"calib_tokens_entry=1500.7", "calib_topups_entry=20"}
            << calibrated("9995.3355")
            << "2K tokens · $20.00 top-ups · Overall tracks your dashboard live"
            << 9995.335510095289 << true;
        // The count is cut toward zero, not rounded: 999999.6 is 999999 tokens, not a million.
        QTest::newRow("tokens just below a million")
            << R"({"current_balance": 5})"
            << QStringList{"calib_tokens_entry=999999.6", "calib_topups_entry=20"}
            << calibrated("15.0000")
            << "1000K tokens · $20.00 top-ups · Overall tracks your dashboard live"
            << 15.0000060000024 << true;
        // The balance of 25 is above the top-ups of 20, so the amount spent would be negative.
        // There is no rate to lock, and the notes stay with the price list.
        QTest::newRow("nothing spent")
            << R"({"current_balance": 25})"
            << QStringList{"calib_tokens_entry=40000000", "calib_topups_entry=20"}
            << effective("0.387") << DEFAULT_DOCS_NOTE << 0.0 << false;
        QTest::newRow("no tokens") << R"({"current_balance": 5})"
                                   << QStringList{"calib_topups_entry=20", "calib_tokens_entry=0"}
                                   << effective("0.387") << DEFAULT_DOCS_NOTE << 0.0 << false;
        // Found by fuzzing: the rate overflowed to infinity and was locked.
        QTest::newRow("rate beyond a double")
            << R"({"current_balance": 5})"
            << QStringList{"calib_tokens_entry=1e-308", "calib_topups_entry=1e300"}
            << effective("0.387") << DEFAULT_DOCS_NOTE << 0.0 << false;
        // With the balance taken as 0 the rate is 20 / 40 = 0.5 per million; taken as -3 it would
        // be 0.575.
        QTest::newRow("negative balance counts as 0")
            << R"({"current_balance": -3, "calib_rate": 0.9})"
            << QStringList{"calib_tokens_entry=40000000", "calib_topups_entry=20"}
            << calibrated("0.5000") << DASHBOARD_40M_20 << 0.9 << false;
        // 1234.5 less 5 is 1229.5, and over 40 million tokens that makes 30.7375. The note gives
        // the amount without the separator.
        QTest::newRow("top-ups with separators")
            << R"({"current_balance": 5, "calib_rate": 0.9})"
            << QStringList{"calib_tokens_entry=40000000", "calib_topups_entry=1,234.5"}
            << calibrated("30.7375")
            << "40.0M tokens · $1234.50 top-ups · Overall tracks your dashboard live" << 0.9
            << false;
    }
    void notes_follow_key_releases() {
        QFETCH(QString, stored);
        QFETCH(QStringList, steps);
        QFETCH(QString, rate_note);
        QFETCH(QString, docs_note);
        QFETCH(double, calib_rate);
        QFETCH(bool, file_written);
        WindowFixture fixture;
        fixture.write_settings_file(stored.toStdString());
        Quillmere& window = fixture.start();
        // Read after the start, so that a rate locked while the form was built does not count as
        // written by the typing. The row that stores both figures depends on this.
        const std::string file_before = fixture.read_settings_file();

        for (const QString& step : steps) {
            run_step(window, step);
        }

        QCOMPARE(find<QLabel>(window, "rate_note")->text(), rate_note);
        QCOMPARE(find<QLabel>(window, "docs_note")->text(), docs_note);
        // No row expects -1, so the fallback cannot pass for the 0.0 that means no rate. QCOMPARE
        // allows doubles a tiny relative difference, which the long fractions in the rows need.
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", -1), calib_rate);
        QCOMPARE(fixture.read_settings_file() != file_before, file_written);
        if (file_written) {
            const auto file = nlohmann::json::parse(fixture.read_settings_file());
            QCOMPARE(file.at("calib_rate").get<double>(), calib_rate);
        }
    }

    // Dashboard Tokens typed digit by digit: the first key release may lock a rate from the
    // half-typed figure; a rate locked that way follows the later key releases, in memory and in
    // the file, while a rate stored before the form was shown never moves.
    void typing_digit_by_digit_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("rate_after_first_key");
        QTest::addColumn<double>("final_rate");
        QTest::addColumn<bool>("file_written");
        // After the first digit the tokens are 4, and 15 / 4 × 1,000,000 is 3,750,000. The seven
        // zeros that follow bring the rate down to 0.375.
        QTest::newRow("no rate locked")
            << R"({"current_balance": 5, "calib_topups": 20})" << 3750000.0 << 0.375 << true;
        QTest::newRow("0.5 already locked")
            << R"({"current_balance": 5, "calib_topups": 20, "calib_rate": 0.5})" << 0.5 << 0.5
            << false;
    }
    void typing_digit_by_digit() {
        QFETCH(QString, stored);
        QFETCH(double, rate_after_first_key);
        QFETCH(double, final_rate);
        QFETCH(bool, file_written);
        WindowFixture fixture;
        fixture.write_settings_file(stored.toStdString());
        Quillmere& window = fixture.start();
        const std::string file_before = fixture.read_settings_file();
        auto* tokens = find<QLineEdit>(window, "calib_tokens_entry");

        // This replaces the content of the entry, while keyClicks below adds to it, with a key
        // release for each zero. The note shows the rate of the half-typed figure in both rows,
        // even where a stored 0.5 keeps the locked one from moving.
        type_into(tokens, "4");
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", 0), rate_after_first_key);
        QCOMPARE(find<QLabel>(window, "rate_note")->text(), calibrated("3750000.0000"));

        QTest::keyClicks(tokens, "0000000");
        QCOMPARE(tokens->text(), QStringLiteral("40000000"));
        QCOMPARE(find<QLabel>(window, "rate_note")->text(), calibrated("0.3750"));
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", 0), final_rate);
        QCOMPARE(fixture.read_settings_file() != file_before, file_written);
        // The file is read in both rows: it must hold the last rate and not the one from the first
        // digit, or else the 0.5 it began with.
        const auto file = nlohmann::json::parse(fixture.read_settings_file());
        QCOMPARE(_num(file, "calib_rate", 0), final_rate);
    }

    void a_rate_locked_while_typing_goes_when_the_figures_give_none() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"current_balance": 5})");
        Quillmere& window = fixture.start();
        // The top-ups go in first. The rate is then locked by the second step, within this visit,
        // which is what allows the next one to take it back.
        run_step(window, "calib_topups_entry=20");
        run_step(window, "calib_tokens_entry=40000000");
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", 0), 0.375);

        // Clearing the tokens leaves no rate to work out. The lock made in this visit goes back to
        // 0, in memory and in the file, and the note returns to the price list.
        run_step(window, "calib_tokens_entry=");
        QCOMPARE(find<QLabel>(window, "rate_note")->text(), effective("0.387"));
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", -1), 0.0);
        const auto file = nlohmann::json::parse(fixture.read_settings_file());
        QCOMPARE(_num(file, "calib_rate", -1), 0.0);
    }

    // Once the form has been left, the rate locked in that visit counts as stored before.
    void a_rate_locked_in_an_earlier_visit_stays() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"current_balance": 5, "calib_topups": 20})");
        Quillmere& window = fixture.start();
        run_step(window, "calib_tokens_entry=40000000");
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", 0), 0.375);

        // Leaving through this button ends the visit, and showing the form again begins a new one.
        // From then on the 0.375 is treated like a rate that was there at the start.
        QTest::mouseClick(find<QPushButton>(window, "dash_back_btn"), Qt::LeftButton);
        window.show_settings();
        const std::string file_before = fixture.read_settings_file();
        // If the rate still moved, this step would make it 0.1875 and the next would clear it. The
        // note does follow the empty entry, but memory and file keep 0.375.
        run_step(window, "calib_tokens_entry=80000000");
        run_step(window, "calib_tokens_entry=");

        QCOMPARE(find<QLabel>(window, "rate_note")->text(), effective("0.387"));
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", 0), 0.375);
        QCOMPARE(fixture.read_settings_file(), file_before);
    }

    void paste_runs_no_preview_until_a_key_is_released() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        auto* output = find<QLineEdit>(window, "output_share_entry");
        auto* rate_note = find<QLabel>(window, "rate_note");
        QGuiApplication::clipboard()->setText(QStringLiteral("100"));

        // The paste has to replace the 50 in the entry and not add to it, so the text is selected
        // first.
        output->selectAll();
        QTest::mousePress(output, Qt::RightButton);
        QMenu* menu = open_popup();
        QVERIFY(menu != nullptr);
        // The action is found by its exact text. Should none match, nothing is pasted and the
        // comparison after the loop fails.
        for (QAction* action : menu->actions()) {
            if (action->text() == "Paste") {
                action->trigger();
            }
        }
        menu->close();
        QCOMPARE(output->text(), QStringLiteral("100"));
        QCOMPARE(rate_note->text(), effective("0.387"));

        // A key that changes nothing still runs the preview.
        QTest::keyClick(output, Qt::Key_Shift);
        // The note now counts the pasted 100 % output, which is the bare output price. Until that
        // release it still showed the rate for 50.
        QCOMPARE(rate_note->text(), effective("0.660"));
    }
};

QTEST_MAIN(TestRatePreview)
#include "test_rate_preview.moc"
