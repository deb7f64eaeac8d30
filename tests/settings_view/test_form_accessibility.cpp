// What a screen reader and a keyboard user get from the settings form: every control named, its
// caption linked to it, its value readable; Tab through every control once; a visible focus mark
// and a disabled face in the palette's colours; a scroll bar drawn from the palette.
#include "app/quillmere.h"
#include "settings_view/option_menu.h"
#include "settings_view/settings_window.h"
#include "support/dashboard_window.h"
#include "support/layout_faults.h"
#include "support/window_fixture.h"
#include "support/window_probe.h"
#include "ui/dark_theme.h"

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// The interface stays the property of Qt's accessibility cache, so callers must not delete it. The
// result can be null for an object without an interface, which is why the naming test checks it
// before use.
QAccessibleInterface* accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

// The names of what labels the widget, as assistive technology finds them.
QStringList labelled_by(QWidget* widget) {
    // The list keeps repeats and order, so a caption linked twice, or a second label, shows up as
    // a difference when it is compared.
    QStringList names;
    for (const auto& [other, relation] : accessible(widget)->relations(QAccessible::Label)) {
        names << other->text(QAccessible::Name);
    }
    return names;
}

// Handling one event can post others: a focus change scrolls the form, which then lays out and
// repaints. Three rounds let such chains run out, and the fixed number keeps the wait finite even
// if something keeps posting events.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
}

// The colour of one pixel of a widget as the window shows it.
QString shown_color(QWidget& window, const QWidget& widget, QPoint at) {
    // The window is grabbed, not the widget, so the pixel includes the backgrounds behind it and
    // whatever covers or clips it. A control scrolled out of the form would give the colour of
    // something else; tests on form controls therefore scroll to them first.
    const QImage image = window.grab(rect_in(window, widget)).toImage();
    return image.pixelColor(at).name();
}

// A window on the settings view, active, so that focus and the focus marks are real.
Quillmere& active_form(WindowFixture& fixture) {
    // Keyboard focus exists only in an active window: until then hasFocus() is false and no focus
    // mark is drawn, so every focus test starts here and not with fixture.start() alone.
    Quillmere& window = fixture.start();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) {
        // QVERIFY leaves a function with a bare return, which does not fit one that returns a
        // reference, so a failure here ends the whole run.
        qFatal("the window did not become active");
    }
    return window;
}

}  // namespace

// Each test builds its own WindowFixture, so settings, focus and scroll position never pass from
// one row to the next; only the theme set at the start is shared. Functions ending in _data supply
// the rows for the test of the same name.
class TestFormAccessibility : public QObject {
    Q_OBJECT
  private slots:
    // Sizes and colours as the program shows them.
    void initTestCase() { apply_dark_theme(*qApp); }

    void controls_are_named_with_their_captions_data() {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");  // empty: the control's value is its name
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("captions");
        // Roles travel through the table as plain int, a type Qt Test can store without a metatype
        // declaration, and are compared as int on the other side.
        const int entry = QAccessible::EditableText;
        const int menu = QAccessible::ComboBox;
        const int button = QAccessible::Button;
        QTest::newRow("username") << QByteArray("user_entry") << entry << "Username"
                                  << "ada" << QStringList{"Username"};
        // The reader gets the mask, never the token.
        QTest::newRow("token") << QByteArray("token_entry") << entry << "API Token"
                               << "*******" << QStringList{"API Token"};
        QTest::newRow("amount") << QByteArray("budget_entry") << entry << "Amount Bought"
                                << "20" << QStringList{"Amount Bought"};
        // The currency is a label and not an entry, yet it has a name and a value of its own; no
        // other label points to it, hence the empty caption list.
        QTest::newRow("currency") << QByteArray("currency_label") << int(QAccessible::StaticText)
                                  << "Currency"
                                  << "USD" << QStringList{};
        // A menu has no name apart from its value: the empty name makes the test expect
        // "deepseek-v4-flash" for both, while the caption is still found through the label
        // relation.
        QTest::newRow("model") << QByteArray("model_menu") << menu << ""
                               << "deepseek-v4-flash" << QStringList{"Model"};
        QTest::newRow("output share") << QByteArray("output_share_entry") << entry << "Output %"
                                      << "50" << QStringList{"Output %"};
        QTest::newRow("cache-hit share")
            << QByteArray("cache_hit_share_entry") << entry << "Cache Hit %"
            << "50" << QStringList{"Cache Hit %"};
        QTest::newRow("dashboard tokens")
            << QByteArray("calib_tokens_entry") << entry << "Dashboard Tokens"
            << "0" << QStringList{"Dashboard Tokens"};
        QTest::newRow("top-ups") << QByteArray("calib_topups_entry") << entry << "Total Top-ups ($)"
                                 << "0.0" << QStringList{"Total Top-ups ($)"};
        QTest::newRow("threshold") << QByteArray("threshold_menu") << menu << ""
                                   << "80%" << QStringList{"Alert Threshold"};
        QTest::newRow("hermes") << QByteArray("hermes_entry") << entry
                                << "Hermes Dashboard URL (blank = off)"
                                << "http://127.0.0.1:9119"
                                << QStringList{"Hermes Dashboard URL (blank = off)"};
        // Buttons carry their text as their name. The empty value skips the value check, and the
        // empty list demands that no caption claims them.
        QTest::newRow("save") << QByteArray("save_btn") << button << "Save & Fetch Live Balance"
                              << "" << QStringList{};
        QTest::newRow("browser") << QByteArray("browser_btn") << button
                                 << "Check Balance in Browser"
                                 << "" << QStringList{};
        QTest::newRow("back to dashboard")
            << QByteArray("dash_back_btn") << button << "Back to Dashboard"
            << "" << QStringList{};
        QTest::newRow("back") << QByteArray("back_btn") << button << "Back"
                              << "" << QStringList{};
    }
    void controls_are_named_with_their_captions() {
        QFETCH(QByteArray, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QStringList, captions);
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        // The three typed values are what the username, token and amount rows expect; the other
        // rows show what the form holds when there is no settings file. type_into() selects the
        // old text first, so "20" replaces the amount instead of being added to it.
        type_into(find<QLineEdit>(window, "user_entry"), QStringLiteral("ada"));
        // Seven characters, which the token row expects back as seven asterisks.
        type_into(find<QLineEdit>(window, "token_entry"), QStringLiteral("sk-test"));
        type_into(find<QLineEdit>(window, "budget_entry"), QStringLiteral("20"));

        QWidget* widget = find(window, control.constData());
        QAccessibleInterface* face = accessible(widget);
        QVERIFY(face != nullptr);
        QCOMPARE(int(face->role()), role);
        QCOMPARE(face->text(QAccessible::Name), name.isEmpty() ? value : name);
        if (!value.isEmpty()) {
            QCOMPARE(face->text(QAccessible::Value), value);
        }
        QCOMPARE(labelled_by(widget), captions);
        // And the other way: each caption names this control.
        for (const auto& [caption, relation] : face->relations(QAccessible::Label)) {
            // Qt reports the two directions separately, and a screen reader may start from either
            // end. For a control without captions the loop has nothing to go through.
            bool names_it = false;
            for (const auto& [other, back] : caption->relations(QAccessible::Labelled)) {
                names_it = names_it || other->object() == widget;
            }
            QVERIFY(names_it);
        }
    }

    // A stored value that none of the menu's choices is: read out as its value and drawn.
    void menu_value_outside_its_list_is_read_and_drawn_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("value");
        // 85 and the unknown model are not among the menu's choices; the last row stores one that
        // is, and has to pass exactly the same checks.
        QTest::newRow("threshold 85")
            << R"({"alert_threshold": 85})" << QByteArray("threshold_menu") << "85%";
        QTest::newRow("unknown model")
            << R"({"model": "deepseek-v9"})" << QByteArray("model_menu") << "deepseek-v9";
        QTest::newRow("listed threshold")
            << R"({"alert_threshold": 90})" << QByteArray("threshold_menu") << "90%";
    }
    void menu_value_outside_its_list_is_read_and_drawn() {
        QFETCH(QString, stored);
        QFETCH(QByteArray, control);
        QFETCH(QString, value);
        WindowFixture fixture;
        // Written before start(), since the window takes its values from the file as it comes up.
        fixture.write_settings_file(stored.toStdString());
        Quillmere& window = fixture.start();
        settle();
        auto* menu = find<OptionMenu>(window, control.constData());
        QAccessibleInterface* face = accessible(menu);
        QCOMPARE(int(face->role()), int(QAccessible::ComboBox));
        QCOMPARE(face->text(QAccessible::Value), value);
        QCOMPARE(face->text(QAccessible::Name), value);
        // One label exactly, the menu's caption: an unlisted value must not cost the menu its
        // link.
        QCOMPARE(labelled_by(menu).size(), 1);
        QCOMPARE(menu->drawn_text(), value);
        // Drawn in the entries' text colour, not dimmed as a placeholder.
        const QImage image = menu->grab().toImage();
        // Counts only pixels in the exact text colour. The smoothed edges of glyphs blend with the
        // background and do not match, so ten pixels are a low bar for real text, while text in a
        // dimmed colour gives none.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ink += image.pixelColor(x, y).name() == QStringLiteral("#e0f7ff") ? 1 : 0;
            }
        }
        QVERIFY2(ink >= 10, qPrintable(QString::number(ink)));
    }

    // The longest model id does not fit the menu's 210 px: it is cut short with an ellipsis, and
    // the whole id is its tooltip and its value.
    void long_model_id_ends_in_an_ellipsis_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("cut");
        QTest::newRow("vision") << "deepseek-v4-flash-vision-exp" << true;
        QTest::newRow("flash") << "deepseek-v4-flash" << false;
    }
    void long_model_id_ends_in_an_ellipsis() {
        QFETCH(QString, model);
        QFETCH(bool, cut);
        WindowFixture fixture;
        fixture.write_settings_file(QStringLiteral(R"({"model": "%1"})").arg(model).toStdString());
        Quillmere& window = fixture.start();
        settle();
        auto* menu = find<OptionMenu>(window, "model_menu");
        // The two rows depend on this width: the longer id has to be too wide for it and the
        // shorter one has to fit.
        QCOMPARE(menu->width(), 210);
        const QRect field = menu->text_field();
        const QString drawn = menu->drawn_text();
        QVERIFY(menu->fontMetrics().horizontalAdvance(drawn) <= field.width());
        QCOMPARE(accessible(menu)->text(QAccessible::Value), model);
        if (cut) {
            // U+2026 is the one-character ellipsis, so chopping one character leaves the part of
            // the id that was kept. That part must be an unchanged beginning of the id:
            // "deepseek-v4…" would pass, "…vision-exp" would not.
            QVERIFY2(drawn.endsWith(QChar(0x2026)) && model.startsWith(drawn.chopped(1)),
                     qPrintable(drawn));
            QCOMPARE(menu->toolTip(), model);
        } else {
            QCOMPARE(drawn, model);
            // The tooltip is there only when something was cut; a full id needs no second copy.
            QVERIFY(menu->toolTip().isEmpty());
        }
        // No glyph is cut at the field's edge: the ink stops short of it.
        const QImage image = menu->grab().toImage();
        // Stays at -1 when no pixel has the text colour, so the check after the loops tells an
        // empty field from text that ends in time.
        int rightmost = -1;
        for (int y = field.top(); y <= field.bottom(); ++y) {
            for (int x = field.left(); x <= field.right(); ++x) {
                if (image.pixelColor(x, y).name() == QStringLiteral("#e0f7ff")) {
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        QVERIFY(rightmost >= 0);
        // QRect::right() is the last column inside the field, so its last two columns must be free
        // of full-strength ink. With right() at 180, ink may reach 178 but not 179.
        QVERIFY2(rightmost < field.right() - 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(rightmost).arg(field.right())));
    }

    // The code a save or a refresh writes is the one read out.
    void currency_is_read_as_it_changes() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        auto* label = find<QLabel>(window, "currency_label");
        // Sets the text directly on the label, with no save or refresh, so what is read out has to
        // follow the label itself. The name must stay "Currency" while the value and the
        // description change.
        label->setText(QStringLiteral("CNY"));
        QCOMPARE(accessible(label)->text(QAccessible::Name), QStringLiteral("Currency"));
        QCOMPARE(accessible(label)->text(QAccessible::Value), QStringLiteral("CNY"));
        QCOMPARE(accessible(label)->text(QAccessible::Description), QStringLiteral("CNY"));
    }

    // Real Tab presses from the header's Back button go through every control of the form once,
    // in reading order, each brought into view, and come back round; the scrolling area itself is
    // never a stop.
    void tab_visits_every_control_once() {
        WindowFixture fixture;
        Quillmere& window = active_form(fixture);
        auto* area = find<QScrollArea>(window, "settings_frame");
        find(window, "back_btn")->setFocus();
        // Starts with the control that really has the focus, so a Back button that refused it
        // would already show in the list.
        QStringList visited{QApplication::focusWidget()->objectName()};
        // There are 14 stops in the circle, Back included, so 14 presses lead back to the start
        // and the list has 15 names, with back_btn at both ends.
        for (int i = 0; i < 14; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The form scrolls to the new control through events, so the position is valid only
            // after they have run.
            settle();
            QWidget* focused = QApplication::focusWidget();
            visited << focused->objectName();
            // The header's Back button lies outside the scrolling area and has no place in its
            // viewport, so the position check is left out for it.
            if (area->isAncestorOf(focused)) {
                const QRect shown = area->viewport()->rect();
                QVERIFY2(shown.contains(
                             QRect(focused->mapTo(area->viewport(), QPoint()), focused->size())),
                         qPrintable(focused->objectName()));
            }
        }
        QCOMPARE(visited,
                 QStringList({"back_btn", "user_entry", "token_entry", "budget_entry", "model_menu",
                              "output_share_entry", "cache_hit_share_entry", "calib_tokens_entry",
                              "calib_topups_entry", "threshold_menu", "hermes_entry", "save_btn",
                              "browser_btn", "dash_back_btn", "back_btn"}));

        // Backwards from the first stop leads to the last one, which shows that the circle closes
        // in both directions.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dash_back_btn"));
    }

    // Return and keypad Enter click the focused button, in both views.
    void return_and_enter_click_a_focused_button_data() {
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Eight buttons with two keys each give 16 rows. The flag says which view the button is
        // in, because a button of the hidden view cannot take the focus.
        const std::pair<bool, const char*> buttons[] = {
            {false, "back_btn"},         {false, "save_btn"},   {false, "browser_btn"},
            {false, "dash_back_btn"},    {true, "refresh_btn"}, {true, "new_session_btn"},
            {true, "dash_settings_btn"}, {true, "dismiss_btn"}};
        for (const auto& [dashboard, name] : buttons) {
            QTest::addRow("%s Return", name)
                << dashboard << QByteArray(name) << int(Qt::Key_Return) << int(Qt::NoModifier);
            // The keypad key is a key of its own for Qt, Key_Enter, and arrives with
            // KeypadModifier; code that handles only Key_Return would miss it.
            QTest::addRow("%s keypad Enter", name)
                << dashboard << QByteArray(name) << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        }
    }
    void return_and_enter_click_a_focused_button() {
        QFETCH(bool, dashboard);
        QFETCH(QByteArray, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        WindowFixture fixture;
        // 90 % used: the banner and its Dismiss button show on the dashboard.
        fixture.write_settings_file(R"({"spend_allocation": 100, "starting_balance": 100,
                                        "current_balance": 10})");
        Quillmere& window = active_form(fixture);
        if (dashboard) {
            // The window opens on the settings view here, so the dashboard has to be shown before
            // one of its buttons can be focused.
            window.show_dashboard();
        }
        settle();
        auto* button = find<QPushButton>(window, control.constData());
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one click: a key handled both by the button and by a handler further up would
        // start the action twice.
        QCOMPARE(clicked.count(), 1);
    }

    // Focus that comes into the form from outside it, or with a view switch, lands on a control
    // the form has scrolled into view.
    void focus_entering_the_form_comes_into_view_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("scrolled_down");
        QTest::addColumn<QString>("lands_on");
        // The form stands at its top and the landing place is its last button, so the form has to
        // scroll down. The other two rows are the reverse: scrolled to the end, with the first
        // entry as the target.
        QTest::newRow("Shift+Tab from Back") << "backtab" << false << "dash_back_btn";
        QTest::newRow("Tab from Back, form scrolled down") << "tab" << true << "user_entry";
        QTest::newRow("view switch, form scrolled down") << "switch" << true << "user_entry";
    }
    void focus_entering_the_form_comes_into_view() {
        QFETCH(QString, way);
        QFETCH(bool, scrolled_down);
        QFETCH(QString, lands_on);
        WindowFixture fixture;
        Quillmere& window = active_form(fixture);
        settle();
        auto* area = find<QScrollArea>(window, "settings_frame");
        QScrollBar* bar = area->verticalScrollBar();
        // If the whole form fitted the window, every control would be in view anyway and the test
        // would prove nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(scrolled_down ? bar->maximum() : 0);
        settle();
        find(window, "back_btn")->setFocus(Qt::MouseFocusReason);
        if (way == QStringLiteral("switch")) {
            // Leaves for the dashboard and comes back, so the form is shown again while its scroll
            // position is still at the bottom.
            QTest::mouseClick(find<QPushButton>(window, "back_btn"), Qt::LeftButton);
            QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget(),
                            way == QStringLiteral("tab") ? Qt::Key_Tab : Qt::Key_Backtab);
        }
        settle();
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->objectName(), lands_on);
        const QRect shown = area->viewport()->rect();
        // Position in the viewport's coordinates: a control scrolled off the top has a negative y,
        // one below the end a y beyond the viewport's height. The whole rectangle has to be
        // inside, not just a part.
        const QRect at(focused->mapTo(area->viewport(), QPoint()), focused->size());
        QVERIFY2(shown.contains(at), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5 px high")
                                                    .arg(at.x())
                                                    .arg(at.y())
                                                    .arg(at.width())
                                                    .arg(at.height())
                                                    .arg(shown.height())));
    }

    // A view that comes on screen puts the focus on its first control, however it came.
    void view_on_screen_focuses_its_first_control_data() {
        // The way is either the object name of the button to click or a phrase that the test
        // handles in a branch of its own.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("focused");
        QTest::newRow("first start") << "first start"
                                     << "user_entry";
        QTest::newRow("Back to Dashboard") << "dash_back_btn"
                                           << "refresh_btn";
        QTest::newRow("header Back") << "back_btn"
                                     << "refresh_btn";
        QTest::newRow("Settings") << "dash_settings_btn"
                                  << "user_entry";
        QTest::newRow("configured start with the banner") << "configured start"
                                                          << "refresh_btn";
        QTest::newRow("successful save") << "save"
                                         << "refresh_btn";
    }
    void view_on_screen_focuses_its_first_control() {
        QFETCH(QString, way);
        QFETCH(QString, focused);
        WindowFixture fixture;
        // Kept without its braces so that the configured start can append more keys; the braces
        // are added when the file is written.
        QString stored = QStringLiteral(R"("spend_allocation": 100, "starting_balance": 100,
                                           "current_balance": 10)");
        if (way == QStringLiteral("configured start")) {
            stored += QStringLiteral(R"(, "username": "ada", "token": "sk-test-token",
                                        "session_started": true)");
            // Set before the window starts, because a configured start fetches the balance by
            // itself and needs the answer ready.
            fixture.service->set_balance({true, "Valid", 10, "USD"});
        }
        fixture.write_settings_file((u'{' + stored + u'}').toStdString());
        Quillmere& window = active_form(fixture);
        if (way == QStringLiteral("configured start")) {
            fixture.finish_refreshes();
            // The banner appears with the finished refresh and brings a button of its own. It has
            // to be on screen here, or the row would not show that the focus goes to refresh_btn
            // in spite of it.
            QVERIFY(find(window, "dismiss_btn")->isVisible());
        } else if (way == QStringLiteral("save")) {
            type_into(find<QLineEdit>(window, "user_entry"), QStringLiteral("ada"));
            type_into(find<QLineEdit>(window, "token_entry"), QStringLiteral("sk-test"));
            type_into(find<QLineEdit>(window, "budget_entry"), QStringLiteral("100"));
            // The service's answer has to be in place before the click, since the save asks for
            // the balance.
            fixture.service->set_balance({true, "Valid", 10, "USD"});
            QTest::mouseClick(find<QPushButton>(window, "save_btn"), Qt::LeftButton);
            fixture.finish_refreshes();
            // Only a successful save changes the view; checking that first keeps a failed save
            // from looking like a focus fault.
            QCOMPARE(WindowProbe(window)._view(), std::string("dash"));
        } else if (way == QStringLiteral("dash_settings_btn")) {
            window.show_dashboard();
            // Puts the focus on a dashboard control other than the one clicked, so that the move
            // to user_entry starts from a real focus in the old view.
            find(window, "new_session_btn")->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(find<QPushButton>(window, "dash_settings_btn"), Qt::LeftButton);
        } else if (way != QStringLiteral("first start")) {
            const QByteArray name = way.toLatin1();
            // dash_back_btn is at the end of the form and has to be scrolled to before it can be
            // clicked. back_btn is in the header, outside the area, so for it the call changes
            // nothing.
            find<QScrollArea>(window, "settings_frame")
                ->ensureWidgetVisible(find(window, name.constData()));
            settle();
            QTest::mouseClick(find<QPushButton>(window, name.constData()), Qt::LeftButton);
        }
        settle();
        QVERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    // A pixel on the top edge of each focusable control, without the focus and with it.
    void focus_mark_in_the_palette_data() {
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("with");
        const char* const entries[] = {
            "user_entry",         "token_entry",           "budget_entry",
            "output_share_entry", "cache_hit_share_entry", "calib_tokens_entry",
            "calib_topups_entry", "hermes_entry"};
        for (const char* entry : entries) {
            QTest::newRow(entry) << false << QByteArray(entry) << "#1e3a5f"
                                 << "#00d4ff";
        }
        // The menus have no visible border at rest: their top edge shows the background colour
        // until the focus draws the mark there.
        QTest::newRow("model_menu") << false << QByteArray("model_menu") << "#0a1628"
                                    << "#00d4ff";
        QTest::newRow("threshold_menu") << false << QByteArray("threshold_menu") << "#0a1628"
                                        << "#00d4ff";
        // The face of this button, like that of refresh_btn, already has the colour that marks the
        // focus elsewhere, so its mark must be a lighter one to be seen.
        QTest::newRow("save_btn") << false << QByteArray("save_btn") << "#00d4ff"
                                  << "#e0f7ff";
        QTest::newRow("browser_btn") << false << QByteArray("browser_btn") << "#1e3a5f"
                                     << "#00d4ff";
        QTest::newRow("dash_back_btn") << false << QByteArray("dash_back_btn") << "#1e3a5f"
                                       << "#00d4ff";
        QTest::newRow("back_btn") << false << QByteArray("back_btn") << "#1e3a5f"
                                  << "#00d4ff";
        QTest::newRow("refresh_btn") << true << QByteArray("refresh_btn") << "#00d4ff"
                                     << "#e0f7ff";
        QTest::newRow("new_session_btn") << true << QByteArray("new_session_btn") << "#1e3a5f"
                                         << "#00d4ff";
        QTest::newRow("dash_settings_btn") << true << QByteArray("dash_settings_btn") << "#1e3a5f"
                                           << "#00d4ff";
        // The Dismiss button sits on the banner and keeps to the banner's reds, at rest and with
        // the focus.
        QTest::newRow("dismiss_btn") << true << QByteArray("dismiss_btn") << "#2a1515"
                                     << "#ffaaaa";
    }
    void focus_mark_in_the_palette() {
        QFETCH(bool, dashboard);
        QFETCH(QByteArray, control);
        QFETCH(QString, without);
        QFETCH(QString, with);
        WindowFixture fixture;
        // 90 % used: the banner and its Dismiss button show on the dashboard.
        fixture.write_settings_file(R"({"spend_allocation": 100, "starting_balance": 100,
                                        "current_balance": 10})");
        Quillmere& window = active_form(fixture);
        if (dashboard) {
            window.show_dashboard();
        }
        settle();
        QWidget* widget = find(window, control.constData());
        QVERIFY(widget->isVisible());
        // A button that can only be clicked would accept setFocus() below all the same, so being
        // reachable by Tab is checked separately.
        QVERIFY(widget->focusPolicy() & Qt::TabFocus);
        // The middle of the topmost row of pixels: on the border itself and away from rounded
        // corners, where the background shows through.
        const QPoint top_edge(widget->width() / 2, 0);

        // The focus has to rest on another control of the same view while the first colour is
        // read. When the control under test is the usual resting place, the second choice is used:
        // refresh_btn is compared with the focus on new_session_btn.
        const char* elsewhere = dashboard
                                    ? (control == "refresh_btn" ? "new_session_btn" : "refresh_btn")
                                    : (control == "user_entry" ? "hermes_entry" : "user_entry");
        find(window, elsewhere)->setFocus();
        // The form scrolls to the control that takes the focus; this one is looked at.
        find<QScrollArea>(window, "settings_frame")->ensureWidgetVisible(widget);
        settle();
        QVERIFY(!widget->hasFocus());
        QCOMPARE(shown_color(window, *widget, top_edge), without);

        // Given as if by Tab, the case a keyboard user sees; a style may treat focus from a mouse
        // click differently.
        widget->setFocus(Qt::TabFocusReason);
        settle();
        QVERIFY(widget->hasFocus());
        QCOMPARE(shown_color(window, *widget, top_edge), with);
    }

    // Every button out of use shows the same flat face: the border colour, not its own.
    void disabled_buttons_share_one_face_data() {
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("enabled");
        // The colours of the faces in use differ between buttons, and none of them is the shared
        // disabled colour, so each row shows a real change.
        QTest::newRow("save_btn") << false << QByteArray("save_btn") << "#00d4ff";
        QTest::newRow("browser_btn") << false << QByteArray("browser_btn") << "#112236";
        QTest::newRow("dash_back_btn") << false << QByteArray("dash_back_btn") << "#112236";
        QTest::newRow("back_btn") << false << QByteArray("back_btn") << "#0a1628";
        QTest::newRow("refresh_btn") << true << QByteArray("refresh_btn") << "#00d4ff";
        QTest::newRow("new_session_btn") << true << QByteArray("new_session_btn") << "#112236";
        QTest::newRow("dash_settings_btn") << true << QByteArray("dash_settings_btn") << "#112236";
        QTest::newRow("dismiss_btn") << true << QByteArray("dismiss_btn") << "#2a1515";
    }
    void disabled_buttons_share_one_face() {
        QFETCH(bool, dashboard);
        QFETCH(QByteArray, control);
        QFETCH(QString, enabled);
        WindowFixture fixture;
        // 100 - 10 = 90 of the 100 bought is spent, past the default threshold of 80 %, so the
        // banner is up and dismiss_btn can be looked at.
        fixture.write_settings_file(R"({"spend_allocation": 100, "starting_balance": 100,
                                        "current_balance": 10})");
        Quillmere& window = fixture.start();
        if (dashboard) {
            window.show_dashboard();
        }
        settle();
        QWidget* widget = find(window, control.constData());
        // Inside the face, clear of the text and of the rounded corners.
        const QPoint face(widget->width() / 2, 3);
        find<QScrollArea>(window, "settings_frame")->ensureWidgetVisible(widget);
        settle();
        // Read before the button is disabled, to show that the point really lies on the button's
        // own face.
        QCOMPARE(shown_color(window, *widget, face), enabled);

        widget->setEnabled(false);
        settle();
        QCOMPARE(shown_color(window, *widget, face), QStringLiteral("#1e3a5f"));
        const QImage image = window.grab(rect_in(window, *widget)).toImage();
        // Both loops stop at the first pixel in the dim text colour. One is enough, because the
        // face around the text has a different colour, as just checked.
        bool dim_text = false;
        for (int y = 0; y < image.height() && !dim_text; ++y) {
            for (int x = 0; x < image.width() && !dim_text; ++x) {
                dim_text = image.pixelColor(x, y).name() == QStringLiteral("#7eb3d9");
            }
        }
        QVERIFY2(dim_text, "the text is drawn dim");
    }

    // The form's scroll bar: a handle in the panel's border colour, nothing drawn within the
    // rounded corners, none of the theme's own blues.
    void scroll_bar_keeps_to_the_palette() {
        WindowFixture fixture;
        Quillmere& window = fixture.start();
        settle();
        auto* area = find<QScrollArea>(window, "settings_frame");
        QScrollBar* bar = area->verticalScrollBar();
        // Without a visible bar the pixel checks below would have nothing to look at.
        QVERIFY(bar->isVisible());
        const QRect bar_rect = rect_in(window, *bar);
        const QRect panel = rect_in(window, *area);
        // The panel's rectangle is made one pixel smaller on each side, so a bar that touched the
        // outermost line, where the border runs, would fail.
        QVERIFY(panel.adjusted(1, 1, -1, -1).contains(bar_rect));

        // Only what the bar itself draws: the rest of its grab stays transparent.
        const QImage image = bar->grab().toImage();
        // Rows at each end that must stay empty. In a grab 400 px high these are rows 0 to 14 and
        // 385 to 399; in the rows between, the three rightmost columns must be empty as well.
        constexpr int corner = 15;
        int handle = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool handle_row = false;
            for (int x = 0; x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                if (y < corner || y >= image.height() - corner || x >= image.width() - 3) {
                    QVERIFY2(color.alpha() == 0,
                             qPrintable(QStringLiteral("drawn at %1,%2").arg(x).arg(y)));
                } else if (color.alpha() == 255) {
                    // Only fully opaque pixels are compared. The smoothed ends of the handle are
                    // partly transparent, and their blended colour says nothing about the palette.
                    QCOMPARE(color.name(), QStringLiteral("#1e3a5f"));
                    handle_row = true;
                }
            }
            // Counts rows, not pixels, so the sum is the height of the handle whatever its width.
            // It has to reach 24, enough to take hold of with the mouse.
            handle += handle_row ? 1 : 0;
        }
        QVERIFY2(handle >= 24, qPrintable(QString::number(handle)));
    }
};

// Needs a full QApplication, unlike the tests of the settings code, since it shows real windows,
// moves the focus and grabs pixels.
QTEST_MAIN(TestFormAccessibility)
#include "test_form_accessibility.moc"
