/*
 * Drives the settings window through real widgets and checks what pressing save does to the
 * message boxes, the settings file, the in-memory settings and the view shown. A typical test
 * builds a fixture, sets the fake service's balance, starts the window, fills the form from
 * "name=text" steps, saves, and then compares the results. Since the save blocks inside the
 * service call and again inside each message box, hooks on the fake service and the fake boxes
 * look at the window at those moments. Refreshes run on worker threads, so tests that count
 * service calls drain them with finish_refreshes() first. Each test has its own fixture, so they
 * share only the constants and helpers at the top.
 */
#include "app/quillmere.h"
#include "dashboard/stat_box_rows.h"
#include "settings_view/settings_window.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/emoji_text.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// The expected boxes are written as "kind|title|text", the form in which box_list() reports them,
// so a comparison covers the severity and title as well as the wording.
const QString AMOUNT_WARNING = QStringLiteral(
    "warning|Amount Bought|Remember to enter your total spend in the Amount Bought field for full "
    "setup.\n\nUse $ (USD) or your own currency, e.g. 15.00.");
const QString RANGE_ERROR = QStringLiteral(
    "error|Error|Amount Bought must be positive; Output/Cache shares and threshold must be "
    "0-100.");
const QString CREDENTIALS_ERROR = QStringLiteral("error|Error|Username and Token are required.");
const QString BALANCE_WARNING = QStringLiteral(
    "warning|Balance|Key valid, but the live balance could not be fetched. Starting from your "
    "allocation.");
const QString SAVE_TEXT = QStringLiteral("💾 Save & Fetch Live Balance");
// Every key as a save from a first start with the defaults writes it.
const QString FIRST_SAVE = QStringLiteral(
    R"({"username": "ada", "token": "", "spend_allocation": 20.0, "current_balance": 20.0,)"
    R"( "starting_balance": 20.0, "currency": "USD", "alert_threshold": 80,)"
    R"( "model": "deepseek-v4-flash", "output_share": 50.0, "cache_hit_share": 50.0,)"
    R"( "hermes_url": "http://127.0.0.1:9119", "session_started": true,)"
    R"( "hermes_sessions": 0, "calib_tokens": 0, "calib_topups": 0.0, "calib_rate": 0.0})");

// A fake service that lets the test look at the window while the verification blocks.
class ObservingService : public FakeServiceClient {
  public:
    // The hook runs on whichever thread makes the call and before the answer is produced. A hook
    // that touches widgets therefore has to check its thread first. The token is still recorded by
    // the base class, so tokens() counts these calls too.
    BalanceResult fetch_balance(const std::string& token) override {
        if (during_fetch) {
            during_fetch();
        }
        return FakeServiceClient::fetch_balance(token);
    }
    std::function<void()> during_fetch;
};

// Records the text of a button each time it is painted.
class PaintRecorder : public QObject {
  public:
    // Only the paints after construction are recorded, so create the recorder before the action
    // being watched. The button is not owned and must outlive the use of this pointer.
    explicit PaintRecorder(QPushButton* button) : button_(button) {
        button->installEventFilter(this);
    }
    QStringList painted;

  protected:
    // Returning false lets the event go on to the button, which still paints itself. A text in the
    // list therefore means a paint event was delivered while the button had that text, which is
    // more than the text merely having been set.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::Paint) {
            painted.append(button_->text());
        }
        return false;
    }

  private:
    QPushButton* button_;
};

// Applies the steps in order, so a later step for the same field overrides an earlier one. Tests
// use this by filling VALID_FORM first and then only the fields they want to differ.
void fill(Quillmere& window, const QStringList& steps) {
    for (const QString& step : steps) {
        const QString name = step.section('=', 0, 0);
        // Takes all that follows the first "=", so "user_entry=" gives an empty text and clears
        // the field, and a value may itself contain "=".
        const QString text = step.section('=', 1);
        if (name == "threshold_menu") {
            auto* menu = find<QComboBox>(window, "threshold_menu");
            // The text must match a menu entry exactly: findText() returns -1 for an unknown one,
            // and that would clear the selection.
            menu->setCurrentIndex(menu->findText(text));
        } else {
            type_into(find<QLineEdit>(window, name.toLatin1().constData()), text);
        }
    }
}

// The least a test has to type for a save to pass the form's checks: user, token and amount. The
// other fields keep what the window started with.
const QStringList VALID_FORM{"user_entry=ada", "token_entry=sk-test", "budget_entry=20"};

void save(Quillmere& window) {
    QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
}

// Parsing throws when the text is not valid JSON, so call this only once a settings file has been
// written.
nlohmann::json file_json(const WindowFixture& fixture) {
    return nlohmann::json::parse(fixture.read_settings_file());
}

// Each expected key as the file writes it: 15.0 and 15 differ.
void expect_in_file(const std::string& file_text, const QString& expected_text) {
    // Only the keys named in the expected text are compared; other keys in the file are ignored. A
    // failed check here returns from this helper alone: the test is marked as failed, but the
    // caller carries on with its next line.
    const auto file = nlohmann::json::parse(file_text);
    const auto expected = nlohmann::json::parse(expected_text.toStdString());
    for (const auto& [key, value] : expected.items()) {
        QVERIFY2(file.contains(key), key.c_str());
        QCOMPARE(QString::fromStdString(key + ": " + file.at(key).dump()),
                 QString::fromStdString(key + ": " + value.dump()));
    }
}

// Reads the file at the time of the call. To check what it held earlier, such as while a box was
// open, capture the text then and use the overload above.
void expect_in_file(const WindowFixture& fixture, const QString& expected_text) {
    expect_in_file(fixture.read_settings_file(), expected_text);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending.
class TestSaveAndActivate : public QObject {
    Q_OBJECT
  private slots:
    void form_outcomes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        // The keys the file must hold after a save; empty when nothing may be written.
        QTest::addColumn<QString>("written");

        const QStringList none;
        // The user and token are empty here as well, yet just the amount warning is expected: a
        // missing amount is reported first and ends the save, so one press never stacks several
        // boxes.
        QTest::newRow("every field empty")
            << "" << QStringList{"user_entry=", "token_entry=", "budget_entry="}
            << QStringList{AMOUNT_WARNING} << "";
        QTest::newRow("amount 0") << "" << QStringList{"budget_entry=0"} << QStringList{RANGE_ERROR}
                                  << "";
        QTest::newRow("amount -5")
            << "" << QStringList{"budget_entry=-5"} << QStringList{RANGE_ERROR} << "";
        // Amounts and shares are refused when they hold a thousands comma, a currency sign or a
        // percent sign. The token count further down is more lenient and accepts commas.
        QTest::newRow("amount 1,000")
            << "" << QStringList{"budget_entry=1,000"} << QStringList{RANGE_ERROR} << "";
        QTest::newRow("amount $15")
            << "" << QStringList{"budget_entry=$15"} << QStringList{RANGE_ERROR} << "";
        QTest::newRow("amount 15")
            << "" << QStringList{"budget_entry=15"} << none << R"({"spend_allocation": 15.0})";
        QTest::newRow("output 50%")
            << "" << QStringList{"output_share_entry=50%"} << QStringList{RANGE_ERROR} << "";
        QTest::newRow("output 1,00")
            << "" << QStringList{"output_share_entry=1,00"} << QStringList{RANGE_ERROR} << "";
        // An empty share is not an error: it is saved as 50.0. An empty amount, in contrast, stops
        // the save with its own warning.
        QTest::newRow("output empty")
            << "" << QStringList{"output_share_entry="} << none << R"({"output_share": 50.0})";
        // Both ends of the 0-100 range are accepted, and a cache share of 0 must stay 0.0 instead
        // of being taken for an empty field and replaced by 50.0.
        QTest::newRow("output 100, cache hit 0")
            << "" << QStringList{"output_share_entry=100", "cache_hit_share_entry=0"} << none
            << R"({"output_share": 100.0, "cache_hit_share": 0.0})";
        QTest::newRow("output 100.5")
            << "" << QStringList{"output_share_entry=100.5"} << QStringList{RANGE_ERROR} << "";
        // The form is valid, so the refusal comes from the stored threshold alone: an out-of-range
        // value is neither clamped nor quietly replaced. The next row shows that choosing an entry
        // from the menu gets past it.
        QTest::newRow("threshold 150% stored")
            << R"({"alert_threshold": 150})" << none << QStringList{RANGE_ERROR} << "";
        QTest::newRow("threshold 150% stored, then 90% chosen")
            << R"({"alert_threshold": 150})" << QStringList{"threshold_menu=90%"} << none
            << R"({"alert_threshold": 90})";
        QTest::newRow("threshold 85% stored")
            << R"({"alert_threshold": 85})" << none << none << R"({"alert_threshold": 85})";
        // Commas are dropped and the fraction is cut off, not rounded: 1,234,567.9 becomes
        // 1234567, where rounding would give 1234568.
        QTest::newRow("tokens 1,234,567.9") << "" << QStringList{"calib_tokens_entry=1,234,567.9"}
                                            << none << R"({"calib_tokens": 1234567})";
        // The fraction is cut before the sign matters: -0.5 becomes 0 and is accepted, while -1 in
        // the next row stays negative and is refused.
        QTest::newRow("tokens -0.5")
            << "" << QStringList{"calib_tokens_entry=-0.5"} << none << R"({"calib_tokens": 0})";
        QTest::newRow("tokens -1")
            << "" << QStringList{"calib_tokens_entry=-1"} << QStringList{RANGE_ERROR} << "";
        QTest::newRow("top-ups -1")
            << "" << QStringList{"calib_topups_entry=-1"} << QStringList{RANGE_ERROR} << "";
        QTest::newRow("token empty")
            << "" << QStringList{"token_entry="} << QStringList{CREDENTIALS_ERROR} << "";
        // A model name the window does not know must survive a save in which the user never
        // touched the model.
        QTest::newRow("unknown model saved again")
            << R"({"model": "deepseek-v9"})" << none << none << R"({"model": "deepseek-v9"})";
        QTest::newRow("texts trimmed, Hermes off")
            << "" << QStringList{"user_entry=  ada  ", "hermes_entry= "} << none
            << R"({"username": "ada", "hermes_url": ""})";
        // The form holds the token "sk-test", but FIRST_SAVE expects an empty "token" key: the
        // typed token must not end up in the settings file.
        QTest::newRow("first start saved") << "" << none << none << FIRST_SAVE;
    }
    void form_outcomes() {
        QFETCH(QString, stored);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        QFETCH(QString, written);
        WindowFixture fixture;
        if (!stored.isEmpty()) {
            fixture.write_settings_file(stored.toStdString());
        }
        Quillmere& window = fixture.start();
        // Taken after the start and before any typing, so a refused save is compared with the file
        // as the window found or left it at start-up.
        const std::string file_before = fixture.read_settings_file();
        fill(window, VALID_FORM);
        fill(window, steps);

        save(window);

        QCOMPARE(box_list(*fixture.boxes), boxes);
        // An empty "written" column marks a refused save. The file must then be unchanged, and
        // must still not exist if the row stored none; the window stays on the settings view,
        // unverified.
        if (written.isEmpty()) {
            QCOMPARE(fixture.read_settings_file(), file_before);
            QCOMPARE(fixture.settings_file_exists(), !stored.isEmpty());
            QCOMPARE(WindowProbe(window)._view(), std::string("settings"));
            QVERIFY(!WindowProbe(window).is_verified());
        } else {
            expect_in_file(fixture, written);
            QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        }
        // The form keeps what was typed, whatever the outcome.
        for (const QString& step : steps) {
            const QString name = step.section('=', 0, 0);
            if (name != "threshold_menu") {
                // The raw text is compared, so "  ada  " must still show its spaces even though
                // the file holds "ada".
                QCOMPARE(find<QLineEdit>(window, name.toLatin1().constData())->text(),
                         step.section('=', 1));
            }
        }
    }

    void refused_token_changes_nothing() {
        WindowFixture fixture;
        fixture.write_settings_file(
            R"({"username": "ada", "token": "sk-old", "spend_allocation": 20.0,
                "current_balance": 18.0, "session_started": true})");
        Quillmere& window = fixture.start();
        // Waiting here keeps the first call, made with "sk-old", from mixing with the save's own.
        // It also lets its result settle before the file and settings are captured as the state to
        // preserve.
        fixture.finish_refreshes();  // the start-up refresh with the stored token
        WindowProbe probe(window);
        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        const std::string file_before = fixture.read_settings_file();
        const std::string settings_before = probe.settings().dump();
        // From here on the service refuses the token, so the save fails at verification, after the
        // form's own checks have passed.
        fixture.service->set_balance({false, "Invalid or expired API key"});

        fill(window, {"token_entry=sk-new", "budget_entry=30"});
        // The header tells of the refused token by the time the box does.
        QString header_under_box;
        // The hook runs while the box is open, inside the save. Reading the labels after save()
        // returns could not show whether the header changed before or after the box.
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) {
            header_under_box = find<QLabel>(window, "status_text")->text() + "|" +
                               find<EmojiLabel>(window, "verified_label")->plain_text();
        };
        save(window);

        QCOMPARE(header_under_box, QStringLiteral("Inactive|"));
        QCOMPARE(box_list(*fixture.boxes),
                 QStringList({"error|API Key Error|Invalid or expired API key"}));
        QCOMPARE(fixture.service->tokens(), std::vector<std::string>({"sk-old", "sk-new"}));
        QCOMPARE(fixture.read_settings_file(), file_before);
        QCOMPARE(probe.settings().dump(), settings_before);
        // The credentials must still hold the old token: a new one replaces it only once the
        // service has accepted it. The amount of 30 is likewise absent from both the file and the
        // settings in memory.
        QCOMPARE(fixture.credentials->token.value_or(""), std::string("sk-old"));
        QVERIFY(!probe.is_verified());
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(), QString());
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Inactive"));
        QCOMPARE(probe._view(), std::string("settings"));
        auto* button = find<QPushButton>(window, "save_btn");
        QCOMPARE(button->text(), SAVE_TEXT);
        QVERIFY(button->isEnabled());
    }

    void valid_token_starts_tracking() {
        WindowFixture fixture;
        auto service = std::make_shared<ObservingService>();
        fixture.service = service;
        service->set_balance({true, "Valid", 12.5, "CNY"});
        Quillmere& window = fixture.start();
        auto* button = find<QPushButton>(window, "save_btn");
        PaintRecorder recorder(button);
        // What the button and the folder were like during the save's own call.
        struct WhileVerifying {
            // The defaults are the values that would fail the checks below, and the optional
            // around the struct stays empty if the hook never runs on the UI thread. A save that
            // skips verification therefore cannot pass.
            QString text;
            bool enabled = true;
            bool label_drawn = false;
            bool file_exists = true;
        };
        std::optional<WhileVerifying> while_verifying;
        // The early return also keeps worker threads away from the widgets, which may be used only
        // on the UI thread, and from overwriting what the save's own call recorded.
        service->during_fetch = [&] {
            // Only the save's own call runs on the UI thread; refreshes run on workers.
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                return;
            }
            while_verifying =
                WhileVerifying{button->text(), button->isEnabled(),
                               recorder.painted.contains(QStringLiteral("Verifying...")),
                               fixture.settings_file_exists()};
        };

        fill(window, {"user_entry=ada", "token_entry= sk-live ", "budget_entry=20"});
        save(window);

        QVERIFY(while_verifying);
        QCOMPARE(while_verifying->text, QStringLiteral("Verifying..."));
        QVERIFY(!while_verifying->enabled);
        // The label was drawn before the blocking call began.
        QVERIFY(while_verifying->label_drawn);
        // Nothing is written until the service has accepted the token, so a first save that is
        // refused leaves no file behind.
        QVERIFY(!while_verifying->file_exists);
        fixture.finish_refreshes();
        // The save's own verification with the trimmed token, then the dashboard's refresh.
        QCOMPARE(service->tokens(), std::vector<std::string>({"sk-live", "sk-live"}));
        QVERIFY(fixture.boxes->boxes.empty());
        WindowProbe probe(window);
        QCOMPARE(probe._view(), std::string("dash"));
        QVERIFY(probe.is_verified());
        QVERIFY(!probe._needs_baseline());
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(),
                 QStringLiteral("✅ Verified"));
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Active"));
        QCOMPARE(find<QLabel>(window, "currency_label")->text(), QStringLiteral("CNY"));
        // The fetched currency reaches the currency label and the file, while the amount keeps its
        // "$" sign even for CNY.
        QCOMPARE(stat_value(window, LIVE_BALANCE)->text(), QStringLiteral("$12.50"));
        QCOMPARE(button->text(), SAVE_TEXT);
        QVERIFY(button->isEnabled());
        expect_in_file(fixture, R"({"current_balance": 12.5, "starting_balance": 12.5,
                                    "currency": "CNY", "session_started": true, "token": ""})");
        // The accepted token goes, trimmed, to the credentials. The file keeps an empty "token"
        // key and must not contain the token text anywhere.
        QCOMPARE(fixture.credentials->token.value_or(""), std::string("sk-live"));
        QVERIFY(fixture.read_settings_file().find("sk-live") == std::string::npos);
    }

    void unreadable_balance_starts_from_the_amount() {
        WindowFixture fixture;
        fixture.service->set_balance({true, "Key valid (balance fetch failed)", 0.0, "USD"});
        Quillmere& window = fixture.start();
        bool dashboard_under_box = false;
        std::string file_under_box;
        // Pins the order of the save: the dashboard replaces the form and the file is written
        // first, and only then does the warning open. If the box came earlier, closing the program
        // at it would lose the save.
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) {
            dashboard_under_box = WindowProbe(window)._view() == "dash" &&
                                  find<QFrame>(window, "dash")->isVisible() &&
                                  !find<QScrollArea>(window, "settings_frame")->isVisible();
            file_under_box = fixture.read_settings_file();
        };

        fill(window, {"user_entry=ada", "token_entry=sk-test", "budget_entry=15"});
        save(window);

        QCOMPARE(box_list(*fixture.boxes), QStringList{BALANCE_WARNING});
        QVERIFY(dashboard_under_box);
        // Everything is saved before the box opens.
        expect_in_file(file_under_box, R"({"current_balance": 15.0, "starting_balance": 15.0})");
        expect_in_file(fixture, R"({"spend_allocation": 15.0, "current_balance": 15.0,
                                    "starting_balance": 15.0, "currency": "USD"})");
        QCOMPARE(stat_value(window, LIVE_BALANCE)->text(), QStringLiteral("$15.00"));
    }

    void closing_at_the_balance_box_starts_no_refresh() {
        WindowFixture fixture;
        fixture.service->set_balance({true, "Key valid (no balance info)", 0.0, "USD"});
        Quillmere& window = fixture.start();
        std::string saved_at_close;
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) {
            // The dashboard's own refresh comes back while the box is open, then the user
            // closes the window.
            fixture.finish_refreshes();
            window.close();
            saved_at_close = fixture.read_settings_file();
        };

        fill(window, VALID_FORM);
        save(window);
        fixture.finish_refreshes();

        QCOMPARE(box_list(*fixture.boxes), QStringList{BALANCE_WARNING});
        QCOMPARE(fixture.boxes->closed_for_user, 1);
        // The save's verification and the dashboard's refresh; none after the box.
        QCOMPARE(fixture.service->tokens().size(), std::size_t{2});
        // No write may follow the close, and neither timer may be left pending, or a closed window
        // would go on working.
        QCOMPARE(fixture.read_settings_file(), saved_at_close);
        QVERIFY(!WindowProbe(window)._auto_after() && !WindowProbe(window)._poll_after());
    }

    void closing_at_the_token_notice_ends_the_save_there() {
        WindowFixture fixture;
        // With no credential store available the token cannot be kept, which brings up a notice
        // during the save. It opens before the dashboard is shown, unlike the balance box.
        fixture.credentials->available = false;
        fixture.service->set_balance({true, "Valid", 12.5, "USD"});
        Quillmere& window = fixture.start();
        std::string saved_at_close;
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) {
            window.close();
            saved_at_close = fixture.read_settings_file();
        };

        fill(window, VALID_FORM);
        save(window);
        fixture.finish_refreshes();

        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->boxes.front().title, QStringLiteral("Token not remembered"));
        QCOMPARE(fixture.read_settings_file(), saved_at_close);
        // Even with nowhere else to keep the token, it must not fall back into the settings file.
        QVERIFY(saved_at_close.find("sk-test") == std::string::npos);
        // Only the save's verification: no dashboard, no refresh after the box.
        QCOMPARE(fixture.service->tokens().size(), std::size_t{1});
        QCOMPARE(WindowProbe(window)._view(), std::string("settings"));
        QVERIFY(!WindowProbe(window)._auto_after() && !WindowProbe(window)._poll_after());
    }

    // The fetched balance is stored as returned; only a balance of exactly 0 (none read) falls
    // back to the amount, with the "Balance" box.
    void calibration_rate_from_the_fetched_balance_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("stored_balance");
        QTest::addColumn<QStringList>("boxes");
        // The rate is the money used per million tokens: (top-ups - balance) / (tokens /
        // 1,000,000). With 20 topped up and 40,000,000 tokens, a balance of 5 gives 15 / 40 =
        // 0.375.
        QTest::newRow("balance 5") << 5.0 << 0.375 << 5.0 << QStringList{};
        // 20 - 25 is negative, so the rate is 0 and not -0.125.
        QTest::newRow("balance above the top-ups") << 25.0 << 0.0 << 25.0 << QStringList{};
        // The rate uses the fetched 0, giving 20 / 40 = 0.5, although 20 is stored as the balance.
        // Taking the fallback amount instead would give (20 - 20) / 40 = 0.
        QTest::newRow("balance not readable") << 0.0 << 0.5 << 20.0 << QStringList{BALANCE_WARNING};
        // A negative balance counts as read: it is stored as it is, opens no box, and gives (20 +
        // 4) / 40 = 0.6.
        QTest::newRow("balance below 0") << -4.0 << 0.6 << -4.0 << QStringList{};
    }
    void calibration_rate_from_the_fetched_balance() {
        QFETCH(double, balance);
        QFETCH(double, rate);
        QFETCH(double, stored_balance);
        QFETCH(QStringList, boxes);
        WindowFixture fixture;
        fixture.service->set_balance({true, "Valid", balance, "USD"});
        Quillmere& window = fixture.start();
        fill(window, VALID_FORM);
        fill(window, {"calib_tokens_entry=40000000", "calib_topups_entry=20"});

        save(window);

        QCOMPARE(file_json(fixture).at("calib_rate").get<double>(), rate);
        // The fallback of -1 equals none of the expected rates, so a key missing from the settings
        // in memory fails the check instead of passing as 0.
        QCOMPARE(_num(WindowProbe(window).settings(), "calib_rate", -1), rate);
        QCOMPARE(file_json(fixture).at("current_balance").get<double>(), stored_balance);
        QCOMPARE(file_json(fixture).at("starting_balance").get<double>(), stored_balance);
        QCOMPARE(box_list(*fixture.boxes), boxes);
    }

    // The save ends with a silent refresh: it starts one only when the dashboard's own refresh
    // has already come back, as it can while the "Balance" box is open.
    void save_ends_with_a_silent_refresh_data() {
        QTest::addColumn<bool>("back_while_box_open");
        QTest::addColumn<int>("calls");
        // The three calls are the save's verification, the dashboard's refresh and the final
        // silent refresh. In the next row the second is still running when the save ends, so no
        // third is started.
        QTest::newRow("refresh back while the box is open") << true << 3;
        QTest::newRow("refresh still in flight") << false << 2;
    }
    void save_ends_with_a_silent_refresh() {
        QFETCH(bool, back_while_box_open);
        QFETCH(int, calls);
        WindowFixture fixture;
        fixture.service->set_balance({true, "Key valid (no balance info)", 0.0, "USD"});
        Quillmere& window = fixture.start();
        // Stays empty unless the box opens, so the later comparison with false also proves that
        // the hook ran and that the first refresh had really finished by then.
        std::optional<bool> refreshing_after_drain;
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) {
            if (back_while_box_open) {
                fixture.finish_refreshes();
                refreshing_after_drain = WindowProbe(window).refreshing();
            }
        };
        fill(window, VALID_FORM);
        save(window);
        fixture.finish_refreshes();

        if (back_while_box_open) {
            QCOMPARE(refreshing_after_drain, std::optional<bool>(false));
        }
        QCOMPARE(box_list(*fixture.boxes), QStringList{BALANCE_WARNING});
        QCOMPARE(fixture.service->tokens().size(), std::size_t(calls));
        // None of them opens a box: they are silent.
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
    }

    // Return in an entry saves from anywhere in the form: the button is scrolled into view before
    // the blocking call, so that "Verifying..." is seen.
    void return_brings_the_save_button_into_view_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("username") << QByteArray("user_entry");
        QTest::newRow("amount") << QByteArray("budget_entry");
        QTest::newRow("hermes") << QByteArray("hermes_entry");
    }
    void return_brings_the_save_button_into_view() {
        QFETCH(QByteArray, entry);
        WindowFixture fixture;
        auto service = std::make_shared<ObservingService>();
        fixture.service = service;
        Quillmere& window = fixture.start();
        // Whether the button lies below the visible part depends on the window's size, so a
        // changed default size fails here instead of weakening the scroll check.
        QCOMPARE(window.size(), QSize(460, 560));
        fill(window, VALID_FORM);
        auto* area = find<QScrollArea>(window, "settings_frame");
        auto* button = find<QPushButton>(window, "save_btn");
        // Scrolls to the entry as a user typing there would have it, so the save has to move the
        // view itself. Processing events lets that scroll settle before the position is measured.
        area->ensureWidgetVisible(find(window, entry.constData()));
        QCoreApplication::processEvents();
        const auto in_view = [&] {
            return area->viewport()->rect().contains(
                QRect(button->mapTo(area->viewport(), QPoint()), button->size()));
        };
        if (entry == "user_entry") {
            QVERIFY(!in_view());  // below the fold until the save
        }
        PaintRecorder recorder(button);
        bool seen = false;
        service->during_fetch = [&] {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                return;
            }
            // Both conditions are read while the call blocks: scrolling or painting that happened
            // only afterwards would come too late for the user and leaves this false.
            seen = in_view() && recorder.painted.contains(QStringLiteral("Verifying..."));
        };

        QTest::keyClick(find<QLineEdit>(window, entry.constData()), Qt::Key_Return);

        QVERIFY(seen);
    }

    void save_clears_a_rate_locked_by_the_preview() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"current_balance": 5})");
        Quillmere& window = fixture.start();
        fill(window, VALID_FORM);
        fill(window, {"calib_tokens_entry=40000000", "calib_topups_entry=20"});
        // No save has happened yet: typing the two values is enough to write a rate to the file,
        // here (20 - 5) / 40 = 0.375 from the stored balance of 5.
        QCOMPARE(file_json(fixture).at("calib_rate").get<double>(), 0.375);

        fill(window, {"calib_tokens_entry=0"});
        // With 0 tokens there is nothing to divide by, so the save must write 0.0 over the earlier
        // 0.375 instead of leaving it in place.
        save(window);

        expect_in_file(fixture, R"({"calib_tokens": 0, "calib_topups": 20.0,
                                    "calib_rate": 0.0})");
    }

    void each_save_takes_a_new_baseline() {
        WindowFixture fixture;
        fixture.service->set_balance({true, "Valid", 12.5, "USD"});
        Quillmere& window = fixture.start();
        WindowProbe probe(window);
        fill(window, VALID_FORM);
        save(window);
        expect_in_file(fixture, R"({"current_balance": 12.5, "starting_balance": 12.5})");

        // Some spend later, recorded by a refresh.
        fixture.finish_refreshes();
        fixture.service->set_balance({true, "Valid", 10.0, "USD"});
        QTest::mouseClick(find<QPushButton>(window, "refresh_btn"), Qt::LeftButton);
        fixture.finish_refreshes();
        window.update_dashboard_ui();
        // The session amount is the baseline less the current balance: 12.50 - 10.00 = 2.50. A
        // refresh moves only the current balance, which is what makes the spend visible.
        QCOMPARE(stat_value(window, SESSION_AMOUNT)->text(), QStringLiteral("$2.50"));

        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        fixture.service->set_balance({true, "Valid", 10.0, "USD"});
        save(window);

        QCOMPARE(probe._view(), std::string("dash"));
        QVERIFY(!probe._needs_baseline());
        // The second save moves the starting balance from 12.5 to 10.0, so the session amount
        // returns to 10.00 - 10.00 = 0.00 although the session had already been started.
        expect_in_file(fixture, R"({"current_balance": 10.0, "starting_balance": 10.0,
                                    "session_started": true})");
        QCOMPARE(stat_value(window, SESSION_AMOUNT)->text(), QStringLiteral("$0.00"));
        QCOMPARE(stat_value(window, SESSION_TOKENS)->text(), QStringLiteral("0"));
        QVERIFY(fixture.boxes->boxes.empty());
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSaveAndActivate)
#include "test_save_and_activate.moc"
