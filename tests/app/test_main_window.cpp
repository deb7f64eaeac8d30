#include "app/quillmere.h"
#include "app/version.h"
#include "app/window_opacity.h"
#include "files/ordered_file_writer.h"
#include "files/whole_file.h"
#include "support/chinese_texts.h"
#include "support/file_text.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/emoji_text.h"
#include "ui/widget_style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Username and token are both filled in, which is what makes a start open on the dashboard as
// verified. The balance equals the amount bought, 20 of 20, so nothing counts as used and the
// status stays Active.
const char* const CONFIGURED =
    R"({"username": "ada", "token": "sk-test-token", "spend_allocation": 20.0,
        "current_balance": 20.0, "session_started": true})";

// Types an account into the settings form and saves it, as a user would.
void save_account(Quillmere& window) {
    // The form must be the panel built at this point, as on a first start. keyClicks adds to what
    // a field already holds, so the three fields have to be empty for the typed account to be the
    // saved one.
    QTest::keyClicks(find<QLineEdit>(window, "user_entry"), QStringLiteral("ada"));
    // This token differs from the one in CONFIGURED, so a test can search the settings file for it
    // and know that a hit came from the form.
    QTest::keyClicks(find<QLineEdit>(window, "token_entry"), QStringLiteral("sk-typed-now"));
    QTest::keyClicks(find<QLineEdit>(window, "budget_entry"), QStringLiteral("20"));
    // The service's answer is handled within the click: right after it the account is already
    // verified or refused, without finish_refreshes(). The balance refresh that may follow does
    // need that call.
    QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
}

// One panel in the central cell, the other hidden.
// The settings panel is built at its first show, so before it the dashboard is alone.
// The other panel may not have been built yet.
void expect_only_panel(Quillmere& window, QWidget* shown) {
    auto* dash = window.findChild<QFrame*>(QStringLiteral("dash"));
    // On a first start `shown` is the form and `dash` is null, so the comparison fails and
    // `hidden` becomes that null pointer, which the check below accepts. Once both panels exist,
    // `hidden` is the one that was not passed in.
    QWidget* hidden = shown == dash
                          ? window.findChild<QScrollArea*>(QStringLiteral("settings_frame"))
                          : static_cast<QWidget*>(dash);
    // A failing QVERIFY returns from this helper and marks the running test as failed, but the
    // calling test goes on with its next statement.
    QVERIFY(shown->isVisible());
    QVERIFY(hidden == nullptr || !hidden->isVisible());
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    // Each row lacks a usable account in a different way. One half of the pair is not enough, and
    // neither is a username of the wrong JSON type.
    void unconfigured_start_shows_settings_then_welcome_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("no settings file") << QString();
        // An empty string stands for having no settings file at all; the test skips the write for
        // it.
        QTest::newRow("username without token")
            << QStringLiteral(R"({"username": "ada", "token": ""})");
        QTest::newRow("token without username")
            << QStringLiteral(R"({"username": "", "token": "sk-x"})");
        // The file is valid JSON and the token is filled in, so this row depends on the type of
        // the username alone: the number 42 must be treated like a missing name and must not stop
        // the start.
        QTest::newRow("username that is not text")
            << QStringLiteral(R"({"username": 42, "token": "sk-x"})");
    }
    void unconfigured_start_shows_settings_then_welcome() {
        QFETCH(QString, file);
        WindowFixture fixture;
        if (!file.isEmpty()) {
            fixture.write_settings_file(file.toStdString());
        }
        Quillmere& window = fixture.start();

        QCOMPARE(WindowProbe(window)._view(), std::string("settings"));
        QVERIFY(!WindowProbe(window).is_verified());
        expect_only_panel(window, find<QScrollArea>(window, "settings_frame"));
        // The dashboard is built when it is first shown, not before the first frame.
        QVERIFY(window.findChild<QFrame*>(QStringLiteral("dash")) == nullptr);
        // Back is offered although no dashboard exists yet; pressing it is one of the ways the
        // dashboard gets built.
        QVERIFY(find<QPushButton>(window, "back_btn")->isVisible());
        QVERIFY(find<QPushButton>(window, "back_btn")->mapTo(&window, QPoint()).x() <
                find<QWidget>(window, "logo")->mapTo(&window, QPoint()).x());
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QString());
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(), QString());

        // The welcome is due at exactly 600 ms: nothing at 599, one box after the next
        // millisecond. Splitting the step this way catches a delay that is shorter as well as one
        // that is longer.
        fixture.timers->advance(599);
        QVERIFY(fixture.boxes->boxes.empty());
        fixture.timers->advance(1);
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        const auto& box = fixture.boxes->boxes.front();
        QCOMPARE(box.kind, QStringLiteral("information"));
        QCOMPARE(box.title, QStringLiteral("Welcome to Quillmere"));
        QCOMPARE(box.text, QStringLiteral(
                               "Enter your DeepSeek username and API token, then set Amount Bought "
                               "to your total spend in $ (USD) or your currency.\n\nHit Save & "
                               "Fetch Live Balance to begin tracking your usage."));

        // Another minute covers many rounds of the 100 ms poll. The welcome must not come back,
        // and without an account the service must not have been asked for anything.
        fixture.timers->advance(60'000);
        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QVERIFY(fixture.service->tokens().empty());
        QVERIFY(fixture.service->urls().empty());
    }

    void welcome_skipped_when_closed_or_verified_first_data() {
        QTest::addColumn<bool>("close_first");
        QTest::newRow("closed within 600 ms") << true;
        QTest::newRow("verified within 600 ms") << false;
    }
    void welcome_skipped_when_closed_or_verified_first() {
        QFETCH(bool, close_first);
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        // Half of the 600 ms delay, so the welcome is still pending when the window closes or the
        // account is saved.
        fixture.timers->advance(300);
        if (close_first) {
            window.close();
        } else {
            save_account(window);
            QVERIFY(WindowProbe(window).is_verified());
        }
        // This brings the total to 1300 ms, well past the moment the box would have opened.
        fixture.timers->advance(1000);
        QVERIFY(fixture.boxes->boxes.empty());
    }

    // A first start builds the dashboard only when an account is saved, after the form; its
    // controls still take the same turns in the Tab ring as on a configured start.
    void dashboard_tab_order_whichever_panel_came_first_data() {
        QTest::addColumn<bool>("configured");
        QTest::newRow("configured start") << true;
        QTest::newRow("first start, account saved") << false;
    }
    void dashboard_tab_order_whichever_panel_came_first() {
        QFETCH(bool, configured);
        WindowFixture fixture;
        if (configured) {
            fixture.write_settings_file(CONFIGURED);
        }
        Quillmere& window = fixture.start();
        if (!configured) {
            save_account(window);
        }
        fixture.finish_refreshes();
        QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        find(window, "refresh_btn")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // The Live Balance box takes the keyboard for its history; the other boxes do not.
            visited << (focused->objectName() == QStringLiteral("stat_box")
                            ? focused->accessibleName()
                            : focused->objectName());
        }
        QCOMPARE(visited, QStringList({"refresh_btn", "new_session_btn", "dash_settings_btn",
                                       "Live Balance", "refresh_btn"}));
    }

    // Escape does what the header's "← Back" does wherever that button shows: in the settings
    // view of a configured start and of a first start, also from inside an entry; on the
    // dashboard, where the button is hidden, it does nothing.
    void escape_goes_back_from_the_settings_view_data() {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QByteArray>("focused");
        QTest::newRow("configured, from an entry") << true << QByteArray("hermes_entry");
        QTest::newRow("configured, from the save button") << true << QByteArray("save_btn");
        QTest::newRow("first start, from an entry") << false << QByteArray("user_entry");
    }
    void escape_goes_back_from_the_settings_view() {
        QFETCH(bool, configured);
        QFETCH(QByteArray, focused);
        WindowFixture fixture;
        if (configured) {
            fixture.write_settings_file(CONFIGURED);
        }
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (configured) {
            QTest::keyClick(find(window, "refresh_btn"), Qt::Key_Escape);
            QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
            QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        }
        QCOMPARE(WindowProbe(window)._view(), std::string("settings"));
        QVERIFY(find(window, "back_btn")->isVisible());
        QWidget* control = find(window, focused.constData());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        QVERIFY(!find(window, "back_btn")->isVisible());
        // A second Escape, on the dashboard, changes nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
    }

    // The counterpart of the unconfigured start: with a complete account in the file, the window
    // is verified and on the dashboard as soon as start() returns, before any refresh has been
    // waited for.
    void configured_start_shows_dashboard_verified() {
        WindowFixture fixture;
        fixture.write_settings_file(CONFIGURED);
        Quillmere& window = fixture.start();

        QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        QVERIFY(WindowProbe(window).is_verified());
        expect_only_panel(window, find<QFrame>(window, "dash"));
        // The form is built when it is first shown, not before the first frame.
        QVERIFY(window.findChild<QScrollArea*>(QStringLiteral("settings_frame")) == nullptr);
        QVERIFY(!find<QPushButton>(window, "back_btn")->isVisible());
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(),
                 QStringLiteral("✅ Verified"));
        QCOMPARE(text_color(find<EmojiLabel>(window, "verified_label")), QStringLiteral("#00ff88"));
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Active"));
        QCOMPARE(text_color(find<QLabel>(window, "status_text")), QStringLiteral("#00ff88"));
        QCOMPARE(WindowProbe(window)._alpha(), 1.0);
        QVERIFY(!WindowProbe(window)._needs_baseline());
        QCOMPARE(WindowProbe(window)._hermes_sessions(), -1LL);

        // Far beyond the 600 ms after which an unconfigured start shows its welcome; a verified
        // one shows no box.
        fixture.timers->advance(5000);
        QVERIFY(fixture.boxes->boxes.empty());
    }

    void header_status_follows_verification() {
        WindowFixture fixture;
        fixture.write_settings_file(CONFIGURED);
        Quillmere& window = fixture.start();
        // A save whose token the service refuses.
        QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        // Set after start(), so the window opens as verified and loses that state through the
        // save. The header then has to drop the mark and change both the text and the colour of
        // the status.
        fixture.service->set_balance({false, "Authentication failed"});
        QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
        QCOMPARE(find<EmojiLabel>(window, "verified_label")->plain_text(), QString());
        QCOMPARE(find<QLabel>(window, "status_text")->text(), QStringLiteral("Inactive"));
        QCOMPARE(text_color(find<QLabel>(window, "status_text")), QStringLiteral("#7eb3d9"));
    }

    // The default size is larger than the minimum in both directions, 460 by 560 against 430 by
    // 520, so the window can still be made smaller than it opens.
    void window_frame_matches_its_layout() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillmere"));
        QCOMPARE(window.size(), QSize(460, 560));
        QCOMPARE(window.minimumSize(), QSize(430, 520));
        // Status labels from the right edge: verified label, status text, alert dot.
        find<EmojiLabel>(window, "verified_label")->setText(QStringLiteral("x"));
        // On a first start the three labels are blank. Giving each one a letter gives it a width,
        // so that their positions can be compared.
        find<QLabel>(window, "status_text")->setText(QStringLiteral("y"));
        find<EmojiLabel>(window, "alert_dot")->setText(QStringLiteral("z"));
        // The new texts only post a layout request; positions read before it is handled would be
        // the old ones.
        QCoreApplication::processEvents();
        // Positions are mapped to the window because a widget's own x() is relative to its parent.
        const auto x_of = [&](QWidget* widget) { return widget->mapTo(&window, QPoint()).x(); };
        QVERIFY(x_of(find<EmojiLabel>(window, "alert_dot")) <
                x_of(find<QLabel>(window, "status_text")));
        QVERIFY(x_of(find<QLabel>(window, "status_text")) <
                x_of(find<EmojiLabel>(window, "verified_label")));
    }

    // The window grown for the alert banner has one size for one state, whether a configured
    // start or a first save reached it, in either language.
    void fitted_size_whichever_way_the_state_came_data() {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("English") << false;
        QTest::newRow("Chinese") << true;
    }
    // Builds the same state twice, once from a settings file and once through the form, and
    // compares the sizes. The height expected at the end is the one the content asks for, held
    // between 560 and 760: content asking for 500 gives 560, 650 stays 650, and 900 gives 760.
    void fitted_size_whichever_way_the_state_came() {
        QFETCH(bool, chinese);
        // Declared before both fixtures, so it is destroyed after them and the chosen language
        // holds for as long as either window exists.
        const ChineseTexts texts(chinese);
        // 90 % of 100 used: the banner shows.
        WindowFixture configured;
        configured.write_settings_file(
            R"({"username": "ada", "token": "sk-test-token", "spend_allocation": 100.0,
                "current_balance": 10.0, "starting_balance": 10.0, "session_started": true})");
        // The refresh has to bring the same 10 that the file holds. Another balance would change
        // the share used, and with it possibly the banner that makes the window grow.
        configured.service->set_balance({true, "Valid", 10, "USD"});
        Quillmere& started = configured.start();
        configured.finish_refreshes();
        QVERIFY(find(started, "alert_frame")->isVisible());

        WindowFixture first;
        Quillmere& saved = first.start();
        first.service->set_balance({true, "Valid", 10, "USD"});
        QTest::keyClicks(find<QLineEdit>(saved, "user_entry"), QStringLiteral("ada"));
        QTest::keyClicks(find<QLineEdit>(saved, "token_entry"), QStringLiteral("sk-test-token"));
        // The form is filled in here rather than by save_account(), which types 20 as the amount
        // bought. With a balance of 10 that would be 50 % used, not the 90 % of the configured
        // window.
        QTest::keyClicks(find<QLineEdit>(saved, "budget_entry"), QStringLiteral("100"));
        QTest::mouseClick(find<QPushButton>(saved, "save_btn"), Qt::LeftButton);
        first.finish_refreshes();
        QVERIFY(find(saved, "alert_frame")->isVisible());

        // Both windows are still open here, and both have the banner showing, so a difference in
        // size can come only from the way each got there.
        QCOMPARE(saved.size(), started.size());
        // Neither is taller than its content asks for at the fitted width.
        QCOMPARE(started.height(),
                 std::max(560, std::min(760, started.heightForWidth(started.width()))));
    }

    void closing_cancels_timers_and_saves() {
        WindowFixture fixture;
        // The start-up refresh brings 12.5 of 125: 90 % used, so the alert dot flashes and the
        // meter border pulses.
        fixture.write_settings_file(
            R"({"username": "ada", "token": "sk-test-token", "spend_allocation": 125.0,
                "current_balance": 2.0, "session_started": true})");
        // The balance differs from the 2.0 in the file, so a later 12.5 on disk can only come from
        // this refresh: (125 - 12.5) / 125 is 90 % used.
        fixture.service->set_balance({true, "Valid", 12.5, "USD"});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        // Resized after the refresh and without advancing the timers, so the redraw is still
        // waiting when the window closes.
        window.resize(520, 620);  // a pending meter redraw
        QCoreApplication::processEvents();
        WindowProbe probe(window);
        // These timers must be pending before the close. Otherwise finding them gone afterwards
        // would prove nothing.
        QVERIFY(probe._flash_after() && probe._pulse_after() && probe._redraw_after());
        QVERIFY(probe._auto_after() && probe._poll_after());
        // What is on disk now comes from the refresh; closing must write it again.
        fixture.wait_for_writes();
        // Replaces the saved figures, so that the 12.5 found at the end must have been written by
        // closing. The wait just before matters: a save still in the queue could overwrite this
        // text and make the check pass without it.
        fixture.write_settings_file("{}");
        const QString dot = find<EmojiLabel>(window, "alert_dot")->plain_text();

        window.close();

        QVERIFY(!probe._running());
        QVERIFY(!probe._auto_after() && !probe._flash_after() && !probe._pulse_after());
        QVERIFY(!probe._recheck_after() && !probe._redraw_after() && !probe._poll_after());
        // Counts whatever is pending in the fixture, so it also catches a timer that has no probe
        // of its own above.
        QCOMPARE(fixture.timers->pending_count(), std::size_t{0});
        // Two minutes in which a flash timer that survived would have changed the dot's text from
        // the one noted before closing.
        fixture.timers->advance(120'000);
        QCOMPARE(find<EmojiLabel>(window, "alert_dot")->plain_text(), dot);

        const std::string saved = fixture.read_settings_file();
        QVERIFY2(saved.find("\"current_balance\": 12.5") != std::string::npos, saved.c_str());
        // The token is blank in the file and whole in the credential store. Both halves matter:
        // the first keeps it out of plain text, the second lets the next start find it.
        QVERIFY2(saved.find("\"token\": \"\"") != std::string::npos, saved.c_str());
        QCOMPARE(fixture.credentials->token.value_or(""), std::string("sk-test-token"));
    }

    void close_while_the_welcome_box_is_open() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        std::string saved_while_open;
        // Runs while the box is open, inside the advance() below. The file is read here rather
        // than afterwards, to show that close() itself saved and did not wait for the box to
        // return.
        fixture.boxes->while_open = [&](const RecordingMessageBoxes::Box&) {
            window.close();
            saved_while_open = fixture.read_settings_file();
        };
        fixture.timers->advance(600);

        QCOMPARE(fixture.boxes->boxes.size(), std::size_t{1});
        QCOMPARE(fixture.boxes->closed_for_user, 1);
        QVERIFY(!saved_while_open.empty());
        QVERIFY(!window.isVisible());
        QCOMPARE(fixture.timers->pending_count(), std::size_t{0});
        // Nothing after the box saves again.
        fixture.write_settings_file("{}");
        // Gives whatever might have been left behind by the box a minute to write. The file must
        // still hold the text put there after the close.
        fixture.timers->advance(60'000);
        QCOMPARE(fixture.read_settings_file(), std::string("{}"));
    }

    void closing_returns_with_its_own_save_on_disk() {
        WindowFixture fixture;
        // A slow disk, so that earlier saves still wait for it when closing comes.
        fixture.writer = std::make_shared<OrderedFileWriter>([](const std::filesystem::path& path,
                                                                const std::string& bytes,
                                                                const ReplaceOptions& options) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            replace_whole_file(path, bytes, nullptr, options);
        });
        fixture.write_settings_file(CONFIGURED);
        // Every refresh saves the balance it brings: the start-up one, then three more.
        fixture.service->set_balance({true, "Valid", 11.0, "USD"});
        Quillmere& window = fixture.start();
        fixture.finish_refreshes();
        for (const double balance : {12.0, 13.0, 14.5}) {
            fixture.refresh_to(balance);
        }

        window.close();

        // Straight from the disk, without waiting for the writer: closing has.
        const std::string saved =
            read_file(std::filesystem::path(fixture.dir.path().toStdString()) / SETTINGS_FILE);
        QVERIFY2(saved.find("\"current_balance\": 14.5") != std::string::npos, saved.c_str());
    }

    void a_second_close_saves_once() {
        WindowFixture fixture;
        fixture.write_settings_file(CONFIGURED);
        Quillmere& window = fixture.start();
        // The first close does the one save this test allows; all that follows must leave the file
        // alone.
        window.close();
        fixture.write_settings_file("{}");  // a later save would overwrite this
        // Closing again, as a second close request from the desktop would.
        QCloseEvent again;
        // sendEvent() calls the window's close handling directly, although the window is already
        // closed, so the handler itself has to notice that its work is done.
        QApplication::sendEvent(&window, &again);
        window.close();
        QCOMPARE(fixture.read_settings_file(), std::string("{}"));
    }

    void drain_rearms_every_100_ms_until_closing() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        QVERIFY(WindowProbe(window)._poll_after().has_value());
        // The timer is looked up by the id the window holds, which the line above has shown to be
        // set.
        QCOMPARE(fixture.timers->delay_of(*WindowProbe(window)._poll_after()),
                 std::optional<int>(100));
        // The id is kept because a set id alone does not show that the timer ran: after 100 ms it
        // must be a different one, which means that the first fired and a new one was armed.
        const auto first = *WindowProbe(window)._poll_after();
        fixture.timers->advance(100);
        QVERIFY(WindowProbe(window)._poll_after().has_value());
        QVERIFY(*WindowProbe(window)._poll_after() != first);
        window.close();
        // Ten periods of 100 ms. A drain that armed itself again after closing would leave an id
        // behind.
        fixture.timers->advance(1000);
        QVERIFY(!WindowProbe(window)._poll_after().has_value());
    }

    // An operation that needs the dashboard before its first show builds it hidden: the form
    // stays the only panel on screen until the dashboard is asked for.
    void dashboard_built_early_stays_hidden() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        // Both calls work on dashboard widgets while the form is the current view, so they have to
        // build the panel first. Neither may change the view.
        window.update_dashboard_ui();
        window.check_alert();
        QCoreApplication::processEvents();
        QCOMPARE(WindowProbe(window)._view(), std::string("settings"));
        expect_only_panel(window, find<QScrollArea>(window, "settings_frame"));
        window.show_dashboard();
        expect_only_panel(window, find<QFrame>(window, "dash"));
    }

    void switching_views_keeps_panels_and_typed_text() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        // A field of the test's own, added to the form's layout, carries the typed text. The form
        // owns it through its parent, so it would be lost if the form were built anew.
        auto* entry = new QLineEdit(find<QWidget>(window, "settings_body"));
        find<QWidget>(window, "settings_body")->layout()->addWidget(entry);
        QTest::keyClicks(entry, QStringLiteral("half-typed"));
        QWidget* const form = find<QScrollArea>(window, "settings_frame");
        QWidget* dash = nullptr;

        for (int round = 0; round < 3; ++round) {
            window.show_dashboard();
            // Built at its first show, then kept.
            if (dash == nullptr) {
                dash = find<QFrame>(window, "dash");
            }
            QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
            expect_only_panel(window, find<QFrame>(window, "dash"));
            QVERIFY(!find<QPushButton>(window, "back_btn")->isVisible());
            window.show_settings();
            QCOMPARE(WindowProbe(window)._view(), std::string("settings"));
            expect_only_panel(window, find<QScrollArea>(window, "settings_frame"));
            QVERIFY(find<QPushButton>(window, "back_btn")->isVisible());
        }
        // Compares pointers, not contents: after three rounds these must be the same two objects.
        // A rebuilt panel would look alike but would have dropped what the user typed.
        QCOMPARE(find<QFrame>(window, "dash"), dash);
        QCOMPARE(find<QScrollArea>(window, "settings_frame"), form);
        QCOMPARE(entry->text(), QStringLiteral("half-typed"));
    }

    void back_button_returns_to_dashboard() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        QTest::mouseClick(find<QPushButton>(window, "back_btn"), Qt::LeftButton);
        QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        expect_only_panel(window, find<QFrame>(window, "dash"));
        // Not verified: the way back starts no refresh.
        QVERIFY(!WindowProbe(window).refreshing());
        // No token reached the service, so looking at the dashboard without an account costs no
        // request.
        QVERIFY(fixture.service->tokens().empty());
    }

    // The same wheel turn has two meanings: it fades the window over the dashboard and scrolls
    // over the form. This test covers the first, the next one the second.
    void wheel_over_the_dashboard_fades_the_window() {
        WindowFixture fixture;
        fixture.write_settings_file(CONFIGURED);
        Quillmere& window = fixture.start();
        // An event delivered to a widget deep inside the panel reaches the window once.
        QWidget* inner = stat_value(window, LIVE_BALANCE);
        QWheelEvent wheel(QPointF(5, 5), inner->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(inner, &wheel);
        // One notch down takes 0.05 off the full opacity. If the event were handled again on its
        // way up through the parents, the value would be 0.90. The tiny tolerance allows for
        // floating-point rounding.
        QVERIFY(qAbs(WindowProbe(window)._alpha() - 0.95) < 1e-9);
        // Opacity is kept as an 8-bit level by the window system layer.
        QVERIFY(qAbs(window.windowOpacity() - 0.95) < 0.01);

        // Calls the handler directly with a step the other way, which must restore the same 0.05
        // and end at full opacity.
        window._on_wheel(0, 4);
        QVERIFY(qAbs(WindowProbe(window)._alpha() - 1.0) < 1e-9);
    }

    // Where the window system takes no opacity of a window (Wayland), the window draws itself
    // with the alpha into a translucent surface: every part of it, background and panels alike,
    // at the same alpha, for the compositor to blend.
    void painted_opacity_fades_the_whole_window() {
        WindowFixture fixture;
        fixture.opacity = OpacityMethod::painted;
        fixture.write_settings_file(CONFIGURED);
        Quillmere& window = fixture.start();
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        const QImage opaque = window.grab().toImage();
        for (int notch = 0; notch < 10; ++notch) {
            window._on_wheel(-120, 0);
        }
        QVERIFY(qAbs(WindowProbe(window)._alpha() - 0.5) < 1e-9);
        // Nothing asks the window system, which would refuse.
        QCOMPARE(window.windowOpacity(), 1.0);
        const QImage faded = window.grab().toImage();

        // The header's background, a stat box, the dashboard panel and the footer.
        const QWidget* box = stat_value(window, LIVE_BALANCE)->parentWidget();
        const QList<QPoint> points = {QPoint(window.width() / 2, 4),
                                      box->mapTo(&window, QPoint(4, box->height() / 2)),
                                      find<QFrame>(window, "dash")->mapTo(&window, QPoint(6, 40)),
                                      QPoint(4, window.height() - 4)};
        for (const QPoint& point : points) {
            const QColor was = opaque.pixelColor(point);
            const QColor now = faded.pixelColor(point);
            const QString where = QStringLiteral("at %1,%2: %3 then %4 alpha %5")
                                      .arg(point.x())
                                      .arg(point.y())
                                      .arg(was.name(), now.name())
                                      .arg(now.alpha());
            QCOMPARE(was.alpha(), 255);
            QVERIFY2(qAbs(now.alpha() - 128) <= 2, qPrintable(where));
            // The same colour, only fainter.
            QVERIFY2(qAbs(now.red() - was.red()) <= 3 && qAbs(now.green() - was.green()) <= 3 &&
                         qAbs(now.blue() - was.blue()) <= 3,
                     qPrintable(where));
        }

        for (int notch = 0; notch < 10; ++notch) {
            window._on_wheel(120, 0);
        }
        QCOMPARE(window.grab().toImage(), opaque);
    }

    // Where nothing can fade the window, the wheel stays silent and the form does not offer it.
    void without_opacity_the_wheel_changes_nothing_data() {
        QTest::addColumn<bool>("can_fade");
        QTest::newRow("the window system fades") << true;
        QTest::newRow("nothing fades") << false;
    }

    void without_opacity_the_wheel_changes_nothing() {
        QFETCH(bool, can_fade);
        WindowFixture fixture;
        fixture.opacity = can_fade ? OpacityMethod::window_system : OpacityMethod::none;
        fixture.write_settings_file(CONFIGURED);
        Quillmere& window = fixture.start();
        if (!can_fade) {
            // Asked, the platform would complain at every notch.
            QTest::failOnWarning(QRegularExpression(QStringLiteral("opacity")));
        }
        window._on_wheel(-120, 0);
        QCOMPARE(window.windowOpacity() < 1.0, can_fade);
        window.show_settings();
        QCOMPARE(find<QWidget>(window, "wheel_note")->isVisible(), can_fade);
    }

    void wheel_over_the_settings_view_scrolls_the_form() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        auto* tall = new QWidget(find<QWidget>(window, "settings_body"));
        // Much taller than the 560 px window, so the form is sure to have something to scroll.
        tall->setMinimumHeight(2000);
        find<QWidget>(window, "settings_body")->layout()->addWidget(tall);
        // The new height passes up through nested layouts by posted requests, so one round of
        // events may not be enough for the scroll bar to get its range.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
        }
        QScrollBar* bar = find<QScrollArea>(window, "settings_frame")->verticalScrollBar();
        // Without a range the bar could not move, and the check after the wheel event would fail
        // for the wrong reason.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        // A wheel over the form that no field takes ends at the panel's viewport (a synthesized
        // event does not travel up the parents by itself); the window sees it on the way.
        QWidget* viewport = find<QScrollArea>(window, "settings_frame")->viewport();
        QWheelEvent wheel(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(bar->value() > 0);
        // The form took the wheel, so the opacity must be untouched both in the window's own value
        // and in what Qt reports.
        QCOMPARE(WindowProbe(window)._alpha(), 1.0);
        QCOMPARE(window.windowOpacity(), 1.0);
    }

    void footer_shows_version_and_opens_page_on_left_click() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        QVERIFY(
            find<QLabel>(window, "footer_label")->text().endsWith(QStringLiteral("  ·  v1.0.0")));
        // The right click comes first, while the list of opened pages is still empty, so a page
        // opened by the wrong button cannot be mistaken for the one the left click opens.
        QTest::mouseClick(find<QLabel>(window, "footer_label"), Qt::RightButton);
        QVERIFY(fixture.browser->opened.isEmpty());
        QTest::mouseClick(find<QLabel>(window, "footer_label"), Qt::LeftButton);
        QCOMPARE(fixture.browser->opened, QStringList{qstr(PROJECT_PAGE)});
    }

    void no_token_notice_while_closing() {
        WindowFixture fixture;
        // With the credential store unavailable the token has nowhere lasting to go, so the window
        // keeps it in memory and tells the user.
        fixture.credentials->available = false;
        Quillmere& window = fixture.start();
        // Saving announced the token kept in memory; closing announces nothing more.
        save_account(window);
        // Counted after the save, so its notice is included and anything above this number would
        // come from closing.
        const std::size_t announced = fixture.boxes->boxes.size();
        window.close();
        QCOMPARE(fixture.boxes->boxes.size(), announced);
        // Even with no credential store to hold it, the token must not fall back to the settings
        // file.
        QVERIFY(fixture.read_settings_file().find("sk-typed-now") == std::string::npos);
    }

    void token_kept_in_memory_is_announced_once() {
        WindowFixture fixture;
        fixture.credentials->available = false;
        Quillmere& window = fixture.start();
        save_account(window);
        // With the save made through the form this makes three, and the token is kept in memory
        // each time, yet one warning is expected.
        window.save_settings();
        window.save_settings();
        // Counts warnings alone, so a box of another kind would not disturb the result.
        const auto warnings =
            std::count_if(fixture.boxes->boxes.begin(), fixture.boxes->boxes.end(),
                          [](const auto& box) { return box.kind == QStringLiteral("warning"); });
        QCOMPARE(warnings, 1);
        QVERIFY(fixture.read_settings_file().find("sk-typed-now") == std::string::npos);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots of the class. The
// .moc include after it must stay, because a Q_OBJECT class defined in a source file gets its
// generated code from there.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
