/*
 * Drives the settings form through a running window and checks what it shows, how it is laid out
 * and how it answers the mouse and keyboard. A test writes a settings file if it needs stored
 * values, then starts the window, because the window takes those values in while it is being
 * built. Widgets are looked up by object name, so the names in these tests are tied to the ones
 * the form sets. The helpers at the top turn entries, menus and pop-ups into plain strings or
 * pointers that can be compared. Slots ending in _data supply the rows that the slot of the same
 * name fetches.
 */
#include "app/quillmere.h"
#include "settings_view/settings_window.h"
#include "support/chinese_texts.h"
#include "support/layout_faults.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/dark_theme.h"
#include "ui/emoji_text.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QtTest>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Object names of the form's line edits, shared by the menu tests and the Return key test. An
// entry with its own pop-up menu has to be listed here, or no_menu_elsewhere_nor_the_toolkit_one
// will right-click it and fail on the menu that opens.
const char* const ENTRY_NAMES[] = {
    "user_entry",         "token_entry",           "budget_entry",
    "output_share_entry", "cache_hit_share_entry", "calib_tokens_entry",
    "calib_topups_entry", "hermes_entry"};

const QString DEFAULT_RATE_NOTE = QStringLiteral("Effective rate: $0.387/M (per your shares)");
// The model's "deepseek-" prefix is dropped here, whereas a model the form does not know is named
// in full, as unknown_model_shown_until_another_is_chosen expects.
const QString DEFAULT_DOCS_NOTE =
    QStringLiteral("v4-flash docs (off-peak): in $0.22 · hit $0.007 · out $0.66 · peak 2x");

// Reads the entry's real content rather than what is painted, so a masked entry gives its plain
// text here.
QString text_of(Quillmere& window, const char* entry) {
    return find<QLineEdit>(window, entry)->text();
}

// Lists the choices alone. A stored value that is shown as placeholder text does not appear in the
// result, which lets tests check that such a value was not added to the menu.
QStringList items_of(QComboBox* menu) {
    QStringList items;
    for (int i = 0; i < menu->count(); ++i) {
        items.append(menu->itemText(i));
    }
    return items;
}

// The text a menu shows, whether or not it is one of its items.
QString shown_by(QComboBox* menu) {
    // An index of -1 means no item is selected, and currentText() would then be empty. The form
    // puts a stored value outside the list, such as 85%, into the placeholder, so that is read
    // instead.
    return menu->currentIndex() >= 0 ? menu->currentText() : menu->placeholderText();
}

QStringList action_texts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts.append(action->text());
    }
    return texts;
}

// Compares the whole text, so a mnemonic ampersand in an item would stop it matching. The result
// is null when no item has the text.
QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Opens an entry's pop-up menu with the right button and returns it.
QMenu* open_entry_menu(QLineEdit* entry, Qt::MouseButton button = Qt::RightButton) {
    // The press has to return while the menu stays open: a menu that ran its own blocking loop
    // would hold up the release and the lookup below. The point (10, 5) is also where
    // entries_have_their_own_three_item_menu expects the menu to appear.
    QTest::mousePress(entry, button, {}, QPoint(10, 5));
    QTest::mouseRelease(entry, button, {}, QPoint(10, 5));
    return open_popup();
}

}  // namespace

// Qt Test runs the private slots as tests, apart from the reserved names such as initTestCase and
// cleanup and the _data slots. A test with a _data slot runs once per row, with cleanup() after
// each row.
class TestSettingsForm : public QObject {
    Q_OBJECT
  private slots:
    // Sizes as the program shows them.
    void initTestCase() { apply_dark_theme(*qApp); }

    // Runs after a failed test too, since a failing QCOMPARE or QVERIFY returns from the slot at
    // once and can leave a menu open. A leftover menu would be picked up by the next test's
    // open_popup().
    void cleanup() {
        if (QMenu* menu = open_popup()) {
            menu->close();
        }
    }

    void first_start_shows_defaults() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        // The form is built when it is first shown.
        window.show_settings();

        // With no settings file the credentials and the amount are blank, not filled with sample
        // values.
        QCOMPARE(text_of(window, "user_entry"), QString());
        QCOMPARE(text_of(window, "token_entry"), QString());
        QCOMPARE(text_of(window, "budget_entry"), QString());
        QCOMPARE(find<QLabel>(window, "currency_label")->text(), QStringLiteral("USD"));
        QCOMPARE(shown_by(find<QComboBox>(window, "model_menu")),
                 QStringLiteral("deepseek-v4-flash"));
        // The untouched default reads "50", while a share stored as 50.0 reads "50.0";
        // stored_values_shown_as_text covers the second form. The two must not be merged into one
        // expectation.
        QCOMPARE(text_of(window, "output_share_entry"), QStringLiteral("50"));
        QCOMPARE(text_of(window, "cache_hit_share_entry"), QStringLiteral("50"));
        QCOMPARE(text_of(window, "calib_tokens_entry"), QStringLiteral("0"));
        QCOMPARE(text_of(window, "calib_topups_entry"), QStringLiteral("0.0"));
        QCOMPARE(shown_by(find<QComboBox>(window, "threshold_menu")), QStringLiteral("80%"));
        QCOMPARE(text_of(window, "hermes_entry"), QStringLiteral("http://127.0.0.1:9119"));
        QCOMPARE(find<QLabel>(window, "rate_note")->text(), DEFAULT_RATE_NOTE);
        QCOMPARE(find<QLabel>(window, "docs_note")->text(), DEFAULT_DOCS_NOTE);
        QCOMPARE(
            items_of(find<QComboBox>(window, "model_menu")),
            QStringList({"deepseek-v4-flash", "deepseek-v4-pro", "deepseek-v4-flash-vision-exp"}));
        QCOMPARE(items_of(find<QComboBox>(window, "threshold_menu")),
                 QStringList({"50%", "60%", "70%", "75%", "80%", "90%", "95%", "100%"}));
        // Building the form writes nothing without a calibration to lock.
        QVERIFY(!fixture.settings_file_exists());
    }

    // The mask affects the display alone: text() still gives the token, which a save needs. The
    // seven characters of "sk-abcd" become seven stars.
    void token_is_masked() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"username": "ada", "token": "sk-abcd"})");
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* token = find<QLineEdit>(window, "token_entry");
        QCOMPARE(token->text(), QStringLiteral("sk-abcd"));
        QCOMPARE(token->displayText(), QStringLiteral("*******"));
    }

    void stored_values_shown_as_text_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown");  // output, cache hit, tokens, top-ups
        QTest::newRow("as a save writes them")
            << R"({"output_share": 50.0, "cache_hit_share": 50.0, "calib_tokens": 0,
                  "calib_topups": 0.0})"
            << QStringList({"50.0", "50.0", "0", "0.0"});
        // A number keeps the form it has in the file: 7 does not turn into 7.0, and 1e-07 is not
        // spelled out as 0.0000001.
        QTest::newRow("fractions and whole numbers")
            << R"({"output_share": 12.5, "cache_hit_share": 7, "calib_tokens": 1234567,
                  "calib_topups": 1e-07})"
            << QStringList({"12.5", "7", "1234567", "1e-07"});
        // A value of the wrong kind is shown as it stands instead of being replaced by a default,
        // and the spaces around " 20 " are kept.
        QTest::newRow("text and other kinds as their text")
            << R"({"output_share": "about half", "cache_hit_share": true, "calib_tokens": null,
                  "calib_topups": " 20 "})"
            << QStringList({"about half", "true", "null", " 20 "});
    }
    void stored_values_shown_as_text() {
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        WindowFixture fixture;
        fixture.write_settings_file(file.toStdString());
        Quillmere& window = fixture.start();
        window.show_settings();
        // The order of these four must match the order of the strings in the "shown" column.
        QCOMPARE(
            QStringList(
                {text_of(window, "output_share_entry"), text_of(window, "cache_hit_share_entry"),
                 text_of(window, "calib_tokens_entry"), text_of(window, "calib_topups_entry")}),
            shown);
    }

    // The amount appears if both the username and the token are stored. A number is given two
    // decimals, so 15 becomes "15.00".
    void amount_shown_for_stored_credentials_only_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("amount");
        QTest::newRow("credentials stored")
            << R"({"username": "ada", "token": "sk-x", "spend_allocation": 15})"
            << "15.00";
        // An amount that cannot be read as a number falls back to 20.00 when credentials are
        // present.
        QTest::newRow("amount not a number")
            << R"({"username": "ada", "token": "sk-x", "spend_allocation": "lots"})"
            << "20.00";
        // The stored 15 is held back because the credentials are incomplete, so the entry stays
        // blank.
        QTest::newRow("token missing") << R"({"username": "ada", "spend_allocation": 15})"
                                       << "";
    }
    void amount_shown_for_stored_credentials_only() {
        QFETCH(QString, file);
        QFETCH(QString, amount);
        WindowFixture fixture;
        fixture.write_settings_file(file.toStdString());
        Quillmere& window = fixture.start();
        window.show_settings();
        QCOMPARE(text_of(window, "budget_entry"), amount);
    }

    void threshold_shows_stored_value_data() {
        // This column holds raw JSON that is pasted into the file unchanged. A row that means text
        // must therefore carry its own double quotes, as R"("95")" does, while 90 goes in as a
        // number.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one of the choices") << "90"
                                            << "90%";
        QTest::newRow("not a choice") << "85"
                                      << "85%";
        QTest::newRow("fraction cut toward zero") << "80.7"
                                                  << "80%";
        // Unreadable text gives the default threshold of 80%.
        QTest::newRow("text that is not a number") << R"("high")"
                                                   << "80%";
        QTest::newRow("number as text") << R"("95")"
                                        << "95%";
    }
    void threshold_shows_stored_value() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        WindowFixture fixture;
        fixture.write_settings_file(
            QStringLiteral(R"({"alert_threshold": %1})").arg(stored).toStdString());
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* menu = find<QComboBox>(window, "threshold_menu");
        QCOMPARE(shown_by(menu), shown);
        // The list has to stay the same for each row: showing 85% must not insert it among the
        // choices.
        QCOMPARE(items_of(menu),
                 QStringList({"50%", "60%", "70%", "75%", "80%", "90%", "95%", "100%"}));
    }

    void unknown_model_shown_until_another_is_chosen() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"model": "deepseek-v9"})");
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* menu = find<QComboBox>(window, "model_menu");
        QCOMPARE(shown_by(menu), QStringLiteral("deepseek-v9"));
        QCOMPARE(items_of(menu), QStringList({"deepseek-v4-flash", "deepseek-v4-pro",
                                              "deepseek-v4-flash-vision-exp"}));
        // A model without prices of its own gets the same figures as the default model, under its
        // full name.
        QCOMPARE(find<QLabel>(window, "docs_note")->text(),
                 QStringLiteral(
                     "deepseek-v9 docs (off-peak): in $0.22 · hit $0.007 · out $0.66 · peak 2x"));

        menu->setFocus();
        // Nothing is selected while the unknown model is shown, so the index is -1 and one step
        // down lands on the first item, not the second.
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(shown_by(menu), QStringLiteral("deepseek-v4-flash"));
        // The note follows the choice at once, without a save.
        QCOMPARE(find<QLabel>(window, "docs_note")->text(), DEFAULT_DOCS_NOTE);
    }

    // A calibration that has tokens and top-ups but a rate of 0 is completed and written back
    // during construction, before anything is shown.
    void calibration_locked_while_building_before_window_shows() {
        WindowFixture fixture;
        // The money spent is the top-ups less the balance, 20 - 5 = 15 dollars. Spread over 40
        // million tokens that is 15 / 40 = 0.375 dollars per million, the rate expected in the
        // file.
        fixture.write_settings_file(
            R"({"calib_tokens": 40000000, "calib_topups": 20, "current_balance": 5,
                "calib_rate": 0})");
        // Constructed directly instead of through fixture.start(), so that the state right after
        // the constructor can be examined with the window still hidden.
        Quillmere window(fixture_seams(fixture));

        QVERIFY(!window.isVisible());
        const std::string file = fixture.read_settings_file();
        QVERIFY2(file.find("\"calib_rate\": 0.375") != std::string::npos, file.c_str());
        // The labels can be found without a call to show_settings(), so the form was built along
        // with the window. The note pads the rate to four decimals, while the file holds 0.375.
        QCOMPARE(find<QLabel>(window, "rate_note")->text(),
                 QStringLiteral("Calibrated rate: $0.3750/M — locked (matches your dashboard)"));
        QCOMPARE(find<QLabel>(window, "docs_note")->text(),
                 QStringLiteral("40.0M tokens · $20.00 top-ups · Overall tracks your dashboard "
                                "live"));
    }

    void rows_run_top_to_bottom() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        // Positions are valid once the pending layout work has run, so the events are processed
        // before any geometry is read.
        QCoreApplication::processEvents();
        auto* body = find<QWidget>(window, "settings_body");
        QStringList captions;
        // The name must match exactly, so labels named "inline_caption" are left out. The labels
        // come in the order of the object tree, not of the screen, which is why positions are
        // checked separately below.
        for (auto* label : body->findChildren<QLabel*>(QStringLiteral("caption"))) {
            captions.append(label->text());
        }
        QCOMPARE(captions, QStringList({"Username", "API Token", "Amount Bought",
                                        "Calibration (optional) — match your DeepSeek dashboard",
                                        "Alert Threshold", "Hermes Dashboard URL (blank = off)"}));
        // One widget stands for each row that may hold a pair: cache_hit_share_entry and
        // calib_topups_entry are left out because they can sit level with their partners, and the
        // check below wants strictly growing tops.
        const char* const rows[] = {"user_entry",   "token_entry",        "budget_entry",
                                    "model_menu",   "output_share_entry", "rate_note",
                                    "docs_note",    "calib_tokens_entry", "threshold_menu",
                                    "hermes_entry", "meter_note",         "wheel_note",
                                    "save_btn",     "browser_btn",        "dash_back_btn"};
        int previous_top = -1;
        for (const char* name : rows) {
            // Mapping to the body puts widgets from different nested containers into one
            // coordinate system, which does not shift when the area is scrolled.
            const int top = find<QWidget>(window, name)->mapTo(body, QPoint()).y();
            QVERIFY2(top > previous_top, name);
            previous_top = top;
        }
        // The mix and calibration pairs share their rows where the rows have room for them.
        window.resize(600, 560);
        QCoreApplication::processEvents();
        const auto top_of = [&](const char* name) {
            return find<QWidget>(window, name)->mapTo(body, QPoint()).y();
        };
        // At 600 px each pair fits side by side, so both entries of a pair have the same top.
        QCOMPARE(top_of("cache_hit_share_entry"), top_of("output_share_entry"));
        QCOMPARE(top_of("calib_topups_entry"), top_of("calib_tokens_entry"));
        // Nothing runs past the panel, at the window's first size and at its smallest.
        for (const QSize size : {QSize(460, 560), QSize(430, 520)}) {
            window.resize(size);
            QCoreApplication::processEvents();
            QVERIFY(body->width() <= find<QScrollArea>(window, "settings_frame")->width());
            for (auto* child : body->findChildren<QWidget*>()) {
                // Hidden children are skipped, since their geometry need not have been laid out.
                if (child->isVisible()) {
                    // QRect::right() is the left edge plus the width minus one. A child that fills
                    // a 400 px body from x = 0 has a right of 399 and still passes.
                    const QRect area(child->mapTo(body, QPoint()), child->size());
                    QVERIFY2(area.right() < body->width(), qPrintable(child->objectName()));
                }
            }
        }
    }

    // The calibration and mix captions wrap, but into two lines at most, and the row stays
    // within the panel with nothing overlapping.
    void inline_captions_take_two_lines_at_most_data() {
        QTest::addColumn<int>("width");
        // The widths take in the window's smallest, 430, its first size, 460, one in between, and
        // 600, where the pairs have room to share a row.
        for (const int width : {430, 445, 460, 600}) {
            QTest::addRow("%d", width) << width;
        }
    }
    void inline_captions_take_two_lines_at_most() {
        QFETCH(int, width);
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        window.resize(width, 560);
        // A wrapped label whose height changes with its width can ask for another layout pass, so
        // a single round of events may leave the geometry unsettled.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
        }
        // Confirms that the window accepted the width. If its minimum size were larger, the checks
        // below would measure some other width than the row's name says.
        QCOMPARE(window.width(), width);
        auto* body = find<QWidget>(window, "settings_body");
        // The viewport leaves out the space of a vertical scroll bar, so a body that fits it needs
        // no sideways scrolling.
        QVERIFY(body->width() <= find<QScrollArea>(window, "settings_frame")->viewport()->width());

        // Collects the captions first and the entries after them. The slice row.mid(1, 2) further
        // down relies on this order.
        QList<QWidget*> row;
        QStringList captions;
        for (auto* label : body->findChildren<QLabel*>(QStringLiteral("inline_caption"))) {
            captions << label->text();
            row << label;
            // The height the text needs at its present width, divided by the height of one line.
            // With a 16 px font, 32 px counts as two lines and passes, while 48 px counts as three
            // and fails.
            const int lines = label->heightForWidth(label->width()) / label->fontMetrics().height();
            QVERIFY2(lines <= 2, qPrintable(QStringLiteral("%1 takes %2 lines at %3 px")
                                                .arg(label->text())
                                                .arg(lines)
                                                .arg(label->width())));
        }
        QCOMPARE(captions, QStringList({"Model", "Output %", "Cache Hit %", "Dashboard Tokens",
                                        "Total Top-ups ($)"}));
        for (const char* name : {"model_menu", "output_share_entry", "cache_hit_share_entry",
                                 "calib_tokens_entry", "calib_topups_entry"}) {
            row << find(window, name);
        }
        const QStringList faults = layout_faults(*body, row);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The mix captions and the entries keep their one line and their full widths wherever
        // the row has room for them.
        for (QWidget* caption : row.mid(1, 2)) {
            // At 1000 px these short captions need no wrapping, so an equal height at the real
            // width means they are on one line there too.
            QCOMPARE(caption->heightForWidth(caption->width()), caption->heightForWidth(1000));
        }
        if (width >= 600) {
            QCOMPARE(find(window, "calib_tokens_entry")->width(), 110);
            QCOMPARE(find(window, "calib_topups_entry")->width(), 90);
        }
    }

    // Every number entry keeps its width and shows its whole figure, at every width the window
    // allows and in both languages; the captions beside them take two lines at most, and where
    // a row has no room for its pairs side by side each pair takes a line.
    void number_entries_show_their_whole_figure_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("chinese");
        // Two languages times four widths give eight rows, each with its own window.
        for (const bool chinese : {false, true}) {
            for (const int width : {430, 445, 460, 600}) {
                QTest::addRow("%d %s", width, chinese ? "Chinese" : "English") << width << chinese;
            }
        }
    }
    void number_entries_show_their_whole_figure() {
        QFETCH(int, width);
        QFETCH(bool, chinese);
        // Declared before the fixture, so it is in place when the window takes its texts and is
        // destroyed after the fixture.
        const ChineseTexts texts(chinese);
        WindowFixture fixture;
        // Long figures that put the entries' fixed widths to the test, such as nine digits in the
        // tokens entry.
        fixture.write_settings_file(R"({"output_share": 33.25, "cache_hit_share": 100.0,
                                        "calib_tokens": 123456789, "calib_topups": 12345.67})");
        Quillmere& window = fixture.start();
        window.resize(width, 560);
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(window.width(), width);
        auto* body = find<QWidget>(window, "settings_body");

        // Expected widths in pixels. They hold at every tested width, so a narrow window has to
        // wrap captions or split a pair over two lines rather than squeeze an entry.
        const std::pair<const char*, int> entries[] = {{"output_share_entry", 72},
                                                       {"cache_hit_share_entry", 72},
                                                       {"calib_tokens_entry", 110},
                                                       {"calib_topups_entry", 90}};
        QList<QWidget*> row;
        for (const auto& [name, full_width] : entries) {
            auto* entry = find<QLineEdit>(window, name);
            row << entry;
            QCOMPARE(entry->width(), full_width);
            // The figure as drawn: its ink spans the whole text, inside the entry.
            entry->setCursorPosition(int(entry->text().size()));
            // With the cursor at the end, a text too wide for the entry scrolls its beginning out
            // of sight. The ink in the picture then spans less than the whole text.
            const QImage image = entry->grab().toImage();
            // Must equal the background the theme paints inside the entries, because ink is
            // recognised by its distance from this colour.
            const QColor background(QStringLiteral("#0a1628"));
            // The starting values are reversed so that an entry with no ink gives a negative span
            // and fails the check.
            int left = image.width();
            int right = -1;
            // The margins of 4 rows and 3 columns keep the entry's border from being counted as
            // ink.
            for (int y = 4; y < image.height() - 4; ++y) {
                for (int x = 3; x < image.width() - 3; ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Adds up the differences in red, green and blue. Against the background (10,
                    // 22, 40), a pixel of (60, 72, 90) differs by exactly 150 and is ignored, so
                    // faint edges of the smoothed glyphs do not count.
                    if (std::abs(pixel.red() - background.red()) +
                            std::abs(pixel.green() - background.green()) +
                            std::abs(pixel.blue() - background.blue()) >
                        150) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            const int advance = entry->fontMetrics().horizontalAdvance(entry->text());
            // The advance includes the blank space at the sides of the first and last glyphs,
            // which leaves no ink. The 4 px allow for it: a text 60 px wide must show at least 56
            // px of ink.
            QVERIFY2(right - left + 1 >= advance - 4,
                     qPrintable(QStringLiteral("%1 \"%2\": ink %3-%4 of %5 px")
                                    .arg(QLatin1String(name), entry->text())
                                    .arg(left)
                                    .arg(right)
                                    .arg(advance)));
        }
        for (auto* label : body->findChildren<QLabel*>(QStringLiteral("inline_caption"))) {
            row << label;
            const int lines = label->heightForWidth(label->width()) / label->fontMetrics().height();
            QVERIFY2(lines <= 2, qPrintable(QStringLiteral("%1 takes %2 lines at %3 px")
                                                .arg(label->text())
                                                .arg(lines)
                                                .arg(label->width())));
        }
        const QStringList faults = layout_faults(*body, row);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The rate notes are lists of terms. Chinese may break a line between any two characters,
    // but the notes break only at their spaces, as the English ones do, at every width the
    // window allows: no term is cut across two lines (as "高峰时" / "段 2 倍" was).
    void chinese_notes_break_between_terms_only_data() {
        QTest::addColumn<bool>("calibrated");
        QTest::newRow("price table") << false;
        QTest::newRow("calibrated") << true;
    }
    void chinese_notes_break_between_terms_only() {
        QFETCH(bool, calibrated);
        const ChineseTexts texts(true);
        WindowFixture fixture;
        if (calibrated) {
            // Tokens, top-ups and a balance switch the notes to their calibrated wording. The
            // spend is 100 - 60 = 40 dollars over 100 million tokens, or 0.40 dollars per million.
            fixture.write_settings_file(
                R"({"calib_tokens": 100000000, "calib_topups": 100.0, "current_balance": 60.0})");
        }
        Quillmere& window = fixture.start();
        for (const char* name : {"rate_note", "docs_note"}) {
            auto* note = find<QLabel>(window, name);
            // Where a line breaks shifts with the width, so the sweep goes through 106 widths from
            // 430 to 640 instead of a few samples.
            for (int width = 430; width <= 640; width += 2) {
                window.resize(width, 560);
                for (int round = 0; round < 3; ++round) {
                    QCoreApplication::processEvents();
                }
                // The label's lines, as its word wrap breaks them at its width.
                const QString text = note->text();
                // QLabel does not tell where its lines break, so the text is laid out again here.
                // Font, wrap mode and width must match the label's, or the breaks found would not
                // be the ones on screen.
                QTextLayout layout(text, note->font());
                QTextOption option;
                option.setWrapMode(QTextOption::WordWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                QStringList lines;
                bool between_terms = true;
                for (QTextLine line = layout.createLine(); line.isValid();
                     line = layout.createLine()) {
                    // A line takes its share of the text when its width is set. This has to come
                    // before textStart() and textLength() are read and before the next line is
                    // created.
                    line.setLineWidth(note->contentsRect().width());
                    lines << text.mid(line.textStart(), line.textLength());
                    // The space at a break belongs to the line before it. If "ab cd" splits into
                    // "ab " and "cd", the second line starts at 3 and the character at 2 is a
                    // space. A start in the middle of a term finds some other character and fails.
                    between_terms = between_terms &&
                                    (line.textStart() == 0 || text.at(line.textStart() - 1) == ' ');
                }
                layout.endLayout();
                QVERIFY2(between_terms, qPrintable(QStringLiteral("%1 at %2 px: %3")
                                                       .arg(QLatin1String(name))
                                                       .arg(width)
                                                       .arg(lines.join(QStringLiteral(" / ")))));
            }
        }
    }

    // Accessible names are what a screen reader announces, so each control must carry the exact
    // wording of its caption. The save button's name has a single ampersand, since accessible
    // names have no mnemonics to escape.
    void captions_name_entries_and_menus() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        const std::pair<const char*, const char*> named[] = {
            {"user_entry", "Username"},
            {"token_entry", "API Token"},
            {"budget_entry", "Amount Bought"},
            {"model_menu", "Model"},
            {"output_share_entry", "Output %"},
            {"cache_hit_share_entry", "Cache Hit %"},
            {"calib_tokens_entry", "Dashboard Tokens"},
            {"calib_topups_entry", "Total Top-ups ($)"},
            {"threshold_menu", "Alert Threshold"},
            {"hermes_entry", "Hermes Dashboard URL (blank = off)"},
            {"save_btn", "Save & Fetch Live Balance"},
        };
        for (const auto& [name, caption] : named) {
            QCOMPARE(find<QWidget>(window, name)->accessibleName(), QString::fromUtf8(caption));
        }
    }

    void entries_have_their_own_three_item_menu_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("button");
        // Eight entries with two buttons each give 16 rows.
        for (const char* name : ENTRY_NAMES) {
            QTest::addRow("%s right", name) << QByteArray(name) << int(Qt::RightButton);
            QTest::addRow("%s middle", name) << QByteArray(name) << int(Qt::MiddleButton);
        }
    }
    void entries_have_their_own_three_item_menu() {
        QFETCH(QByteArray, entry);
        QFETCH(int, button);
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* target = find<QLineEdit>(window, entry.constData());
        // Kept for comparison, because on some platforms a middle click pastes the selection into
        // a line edit.
        const QString before = target->text();

        QMenu* menu = open_entry_menu(target, static_cast<Qt::MouseButton>(button));
        QVERIFY(menu != nullptr);
        QCOMPARE(action_texts(menu), QStringList({"Cut", "Copy", "Paste"}));
        QCOMPARE(menu->pos(), target->mapToGlobal(QPoint(10, 5)));
        menu->close();
        // The middle button pasted nothing.
        QCOMPARE(target->text(), before);

        // Each entry has a menu of its own.
        QSet<QMenu*> menus;
        // Two entries sharing one menu would insert the same pointer twice and leave the set
        // smaller than the list of names. Each menu is closed before the next is opened, so that
        // open_popup() finds the new one.
        for (const char* name : ENTRY_NAMES) {
            menus.insert(open_entry_menu(find<QLineEdit>(window, name)));
            open_popup()->close();
        }
        QCOMPARE(menus.size(), qsizetype(std::size(ENTRY_NAMES)));
    }

    void no_menu_elsewhere_nor_the_toolkit_one() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* body = find<QWidget>(window, "settings_body");
        const QSet<QString> entries(std::begin(ENTRY_NAMES), std::end(ENTRY_NAMES));
        for (auto* widget : body->findChildren<QWidget*>()) {
            // The entries are left out because they do open a menu, and hidden widgets because a
            // user could not click them.
            if (entries.contains(widget->objectName()) || !widget->isVisible()) {
                continue;
            }
            QTest::mouseClick(widget, Qt::RightButton);
            QVERIFY2(open_popup() == nullptr, qPrintable(widget->objectName()));
        }
        // The right button's context menu request opens nothing beyond the entry's own menu.
        for (const char* name : ENTRY_NAMES) {
            auto* entry = find<QLineEdit>(window, name);
            // The request is sent by hand, so the check does not depend on a simulated click
            // producing one. A plain QLineEdit would answer it with its standard editing menu.
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                                      entry->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(entry, &request);
            QVERIFY2(open_popup() == nullptr, name);
        }
    }

    void token_cut_and_copy_give_stars() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"username": "ada", "token": "sk-secret"})");
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* token = find<QLineEdit>(window, "token_entry");
        QClipboard* clipboard = QGuiApplication::clipboard();

        // Selects the four characters "secr" of "sk-secret". The clipboard receives one star for
        // each selected character, and copying leaves the token as it was.
        token->setSelection(3, 4);
        QMenu* menu = open_entry_menu(token);
        action_named(menu, "Copy")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("****"));
        QCOMPARE(token->text(), QStringLiteral("sk-secret"));

        // A known text replaces the stars from the previous step. The keyboard check accepts
        // either an untouched clipboard or a masked copy, as long as the token's text is not in
        // it.
        clipboard->setText(QStringLiteral("unchanged"));
        token->selectAll();
        QTest::keySequence(token, QKeySequence::Copy);
        QVERIFY(!clipboard->text().contains(QStringLiteral("secret")));

        // Cutting removes the real characters "sk-" from the token while the clipboard gets three
        // stars.
        token->setSelection(0, 3);
        menu = open_entry_menu(token);
        action_named(menu, "Cut")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("***"));
        QCOMPARE(token->text(), QStringLiteral("secret"));

        token->selectAll();
        QTest::keySequence(token, QKeySequence::Cut);
        QVERIFY(!clipboard->text().contains(QStringLiteral("secret")));

        clipboard->setText(QStringLiteral("sk-pasted"));
        menu = open_entry_menu(token);
        action_named(menu, "Paste")->trigger();
        // Uses endsWith because the result must hold whether or not the Cut key emptied the entry.
        // The pasted text goes in unmasked, as text() shows.
        QVERIFY(token->text().endsWith(QStringLiteral("sk-pasted")));
    }

    void plain_entry_menu_uses_the_clipboard() {
        WindowFixture fixture;
        fixture.write_settings_file(R"({"username": "adalovelace"})");
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* user = find<QLineEdit>(window, "user_entry");
        QClipboard* clipboard = QGuiApplication::clipboard();

        // Cut is triggered without selecting again, so opening the menu with the right button and
        // copying must both keep the selection.
        user->setSelection(0, 3);
        action_named(open_entry_menu(user), "Copy")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("ada"));
        action_named(open_entry_menu(user), "Cut")->trigger();
        QCOMPARE(user->text(), QStringLiteral("lovelace"));
        // Puts the cursor after "lovelace" without selecting anything. The right press at (10, 5)
        // must not move it, or "ada" would be pasted somewhere other than the end.
        user->end(false);
        action_named(open_entry_menu(user), "Paste")->trigger();
        QCOMPARE(user->text(), QStringLiteral("lovelaceada"));
    }

    void tab_moves_down_the_form() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window has to be active before the focus is read.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        find<QWidget>(window, "user_entry")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        // Twelve presses from the first entry give thirteen stops. Each key goes to the widget
        // that has the focus at that moment, so the real tab chain is followed; the captions and
        // notes are not stops.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited,
                 QStringList({"user_entry", "token_entry", "budget_entry", "model_menu",
                              "output_share_entry", "cache_hit_share_entry", "calib_tokens_entry",
                              "calib_topups_entry", "threshold_menu", "hermes_entry", "save_btn",
                              "browser_btn", "dash_back_btn"}));
    }

    void return_in_any_entry_saves_data() {
        QTest::addColumn<QByteArray>("entry");
        for (const char* name : ENTRY_NAMES) {
            QTest::newRow(name) << QByteArray(name);
        }
    }
    void return_in_any_entry_saves() {
        QFETCH(QByteArray, entry);
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        // An empty amount: the save answers with its first warning.
        QTest::keyClick(find<QLineEdit>(window, entry.constData()), Qt::Key_Return);
        // Exactly one box is expected, so the save must stop at its first warning and run once for
        // the key. A box is recorded as its kind, title and text joined by bars.
        QCOMPARE(box_list(*fixture.boxes),
                 QStringList({"warning|Amount Bought|Remember to enter your total spend in the "
                              "Amount Bought field for full setup.\n\nUse $ (USD) or your own "
                              "currency, e.g. 15.00."}));
    }

    void browser_and_back_buttons() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        QTest::mouseClick(find<QPushButton>(window, "browser_btn"), Qt::LeftButton);
        // The fixture's browser keeps the addresses it was asked to open. The view checked next
        // shows that opening the page does not leave the settings.
        QCOMPARE(fixture.browser->opened, QStringList({"https://platform.deepseek.com/usage"}));
        QCOMPARE(WindowProbe(window)._view(), std::string("settings"));

        QTest::mouseClick(find<QPushButton>(window, "dash_back_btn"), Qt::LeftButton);
        QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        QVERIFY(!find<QScrollArea>(window, "settings_frame")->isVisible());
    }

    void wheel_over_a_menu_leaves_its_choice() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        window.show_settings();
        auto* menu = find<QComboBox>(window, "threshold_menu");
        const QPoint centre = menu->rect().center();
        // An angle of -120 is one notch downwards, which would normally move a combo box to its
        // next item, here from 80% to 90%. The event goes straight to the menu, so the result
        // depends on how the menu itself treats the wheel.
        QWheelEvent wheel(centre, menu->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(menu, &wheel);
        QCOMPARE(shown_by(menu), QStringLiteral("80%"));
    }
};

// Supplies main() with the QApplication that initTestCase() reaches through qApp. The moc output
// is included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSettingsForm)
#include "test_settings_form.moc"
