#include "ui/app_style_sheet.h"

#include "ui/ocean.h"
#include "ui/widget_style.h"

#include <QStringList>

#include <initializer_list>
#include <string_view>
#include <utility>

namespace quillmere {
namespace {

// Replaces each {name} in the rule with its colour.
QString rule(QString text, std::initializer_list<std::pair<const char*, std::string_view>> colors) {
    // Only the exact text {name} is replaced. The braces of a style block survive because a space
    // follows the opening one: in "#stat_box { background: {bg}; }" just {bg} matches. A
    // placeholder whose name is not in the list stays in the text as it is, so each rule has to
    // list every colour it uses.
    for (const auto& [name, color] : colors) {
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), qstr(color));
    }
    return text;
}

QString panels() {
    return rule(
        QStringLiteral("#dash, #settings_frame { background-color: {glass}; "
                       "border: 1px solid {glass_border}; border-radius: 15px; }"
                       " #settings_body { background: transparent; }"
                       " #stat_box { background: {bg}; border-radius: 10px; }"
                       // A box that takes the keyboard (Live Balance) lights up with it; a
                       // border would take room from the figures.
                       " #stat_box:focus { background: {glass_border}; }"),
        {{"glass", ocean::glass}, {"glass_border", ocean::glass_border}, {"bg", ocean::bg}});
}

// "QPushButton#a:state, QPushButton#b:state" for each named button.
QString buttons(std::initializer_list<const char*> names, const char* state = "") {
    // The state goes on each selector, since in a comma-separated list it would otherwise apply
    // only to the last name: with ":hover", a and b give "QPushButton#a:hover,
    // QPushButton#b:hover".
    QStringList selectors;
    for (const char* name : names) {
        selectors.append(QStringLiteral("QPushButton#") + QLatin1String(name) +
                         QLatin1String(state));
    }
    return selectors.join(QStringLiteral(", "));
}

// One kind of button: its face, its face under the pointer, and its look with the keyboard focus.
QString button_kind(std::initializer_list<const char*> names, const QString& face,
                    const QString& hover, const QString& focus) {
    // Focus comes after hover on purpose. The two selectors weigh the same, so for a button that
    // is both hovered and focused the focus border wins, while the hover background, which the
    // focus looks here leave alone, still applies.
    return buttons(names) + QStringLiteral(" { ") + face + QStringLiteral(" } ") +
           buttons(names, ":hover") + QStringLiteral(" { ") + hover + QStringLiteral(" } ") +
           buttons(names, ":focus") + QStringLiteral(" { ") + focus + QStringLiteral(" }");
}

// Hovering fills the button with its own border colour; the keyboard focus changes just the
// border, from that colour to the accent.
QString header() {
    return rule(button_kind({"back_btn"},
                            QStringLiteral("background: transparent; color: {accent}; "
                                           "border: 1px solid {glass_border}; border-radius: 8px;"),
                            QStringLiteral("background: {glass_border};"),
                            QStringLiteral("border-color: {accent};")),
                {{"accent", ocean::accent}, {"glass_border", ocean::glass_border}});
}

// The dismiss button has a transparent 1px border from the start. Focus only colours it; adding a
// border at that moment would shift the button's text.
QString alert_banner() {
    return rule(
        QStringLiteral("#alert_frame { background: {alert_bg}; border: 1px solid {alert_red}; "
                       "border-radius: 10px; } ") +
            button_kind({"dismiss_btn"},
                        QStringLiteral("background: transparent; color: {soft}; "
                                       "border: 1px solid transparent; border-radius: 8px;"),
                        QStringLiteral("background: {hover};"),
                        QStringLiteral("border-color: {soft};")),
        {{"alert_bg", ocean::alert_bg},
         {"alert_red", ocean::alert_red},
         {"soft", ocean::alert_soft},
         {"hover", ocean::alert_hover}});
}

// The dashboard's question after a rise of the balance: a box of the window's own colours, not
// the alert's.
QString top_up_notice() {
    return rule(QStringLiteral("#top_up_notice { background: {bg}; border: 1px solid {border}; "
                               "border-radius: 10px; }"),
                {{"bg", ocean::bg}, {"border", ocean::glass_border}});
}

// Primary buttons: accent face and dark text. The border has the face's colour until the button
// has the keyboard focus, so that the focus mark takes no room of its own.
QString primary_buttons() {
    return rule(button_kind({"refresh_btn", "save_btn", "top_up_add_btn"},
                            QStringLiteral("background: {accent}; color: {on_accent}; "
                                           "border: 2px solid {accent}; border-radius: 10px; "
                                           "padding: 4px 10px;"),
                            QStringLiteral("background: {hover}; border-color: {hover};"),
                            QStringLiteral("border-color: {text};")) +
                    QStringLiteral(" QPushButton#save_btn { padding: 5px 10px; }"),
                {{"accent", ocean::accent},
                 {"on_accent", ocean::on_accent},
                 {"hover", ocean::accent_hover},
                 {"text", ocean::text_main}});
}

// Outline buttons: a transparent face and a border; the text colour tells them apart.
QString outline_buttons() {
    return rule(
        button_kind({"new_session_btn", "dash_settings_btn", "browser_btn", "dash_back_btn",
                     "top_up_not_now_btn"},
                    QStringLiteral("background: transparent; border: 1px solid {border}; "
                                   "border-radius: 10px; padding: 6px 12px;"),
                    QStringLiteral("background: {border};"),
                    QStringLiteral("border-color: {accent};")) +
            QStringLiteral(" ") + buttons({"new_session_btn", "browser_btn"}) +
            QStringLiteral(" { color: {accent}; } ") +
            buttons({"dash_settings_btn", "dash_back_btn", "top_up_not_now_btn"}) +
            QStringLiteral(" { color: {dim}; }"),
        {{"border", ocean::glass_border}, {"accent", ocean::accent}, {"dim", ocean::text_dim}});
}

// Every button out of use shows one face: dim text on the border colour, flat, so that none looks
// clickable while it waits (a refresh or a save in progress).
QString disabled_buttons() {
    return rule(
        buttons({"back_btn", "dismiss_btn", "refresh_btn", "save_btn", "new_session_btn",
                 "dash_settings_btn", "browser_btn", "dash_back_btn", "top_up_add_btn",
                 "top_up_not_now_btn"},
                ":disabled") +
            QStringLiteral(" { background: {border}; color: {dim}; border-color: {border}; }"),
        {{"border", ocean::glass_border}, {"dim", ocean::text_dim}});
}

// The form's scroll bar: a slim handle in the palette's colours, kept clear of the panel's
// rounded corners and its border.
QString form_scroll_bar() {
    // The 15px margins at the top and bottom equal the corner radius of #settings_frame. The
    // add-line and sub-line parts are the arrow buttons, and zero height removes them; the page
    // parts are the track on either side of the handle. The minimum height keeps the handle large
    // enough to grab when the form is much longer than its view.
    return rule(
        QStringLiteral("#settings_frame QScrollBar:vertical { background: transparent; "
                       "width: 10px; margin: 15px 3px 15px 0px; border: none; }"
                       " #settings_frame QScrollBar::handle:vertical { background: {border}; "
                       "border-radius: 3px; min-height: 24px; }"
                       " #settings_frame QScrollBar::handle:vertical:hover, "
                       "#settings_frame QScrollBar::handle:vertical:pressed { "
                       "background: {dim}; }"
                       " #settings_frame QScrollBar::add-line:vertical, "
                       "#settings_frame QScrollBar::sub-line:vertical { height: 0px; border: none; "
                       "background: none; }"
                       " #settings_frame QScrollBar::add-page:vertical, "
                       "#settings_frame QScrollBar::sub-page:vertical { background: none; }"),
        {{"border", ocean::glass_border}, {"dim", ocean::text_dim}});
}

// Entries and option menus: the border turns to the accent while the control has the focus.
QString form_controls() {
    // An entry shows its border at rest; an option menu's border has the colour of its background,
    // so it appears only with the focus. The selectors match the dynamic property "role", which Qt
    // evaluates when it polishes a widget: a role set later takes effect only after the widget is
    // polished again. The drop-down part rounds its right corners by the same 6px as the control,
    // and the QAbstractItemView rule styles the list that pops up.
    return rule(
        QStringLiteral("QLineEdit[role=\"entry\"] { background: "
                       "{bg}; color: {text}; "
                       "border: 2px solid {border}; border-radius: 6px; padding: 3px 6px; }"
                       " QLineEdit[role=\"entry\"]:focus { border-color: {accent}; }"

                       " QComboBox[role=\"option_menu\"] { background: {bg}; color: {text}; "
                       "border: 2px solid {bg}; border-radius: 6px; padding: 2px 6px; }"
                       " QComboBox[role=\"option_menu\"]:focus { border-color: {accent}; }"
                       " QComboBox[role=\"option_menu\"]::drop-down { subcontrol-origin: padding; "
                       "subcontrol-position: right; width: 26px; background: {border}; "
                       "border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
                       " QComboBox[role=\"option_menu\"]::drop-down:hover { background: {hover}; }"
                       " QComboBox[role=\"option_menu\"]::down-arrow { image: none; }"
                       " QComboBox[role=\"option_menu\"] QAbstractItemView { background: {glass}; "
                       "color: {text}; selection-background-color: {border}; "
                       "border: 1px solid {border}; outline: none; }"),
        {{"bg", ocean::bg},
         {"text", ocean::text_main},
         {"border", ocean::glass_border},
         {"hover", ocean::accent_hover},
         {"accent", ocean::accent},
         {"glass", ocean::glass}});
}

// The history window's choice of 7 or 30 days: outline buttons, the chosen one filled.
QString history_window() {
    // The :checked look applies only to checkable buttons. Its fill equals the border colour, so
    // the chosen button reads as one solid block of unchanged size.
    return rule(QStringLiteral("#history_window { background: {bg}; }"
                               " QPushButton[role=\"range\"] { background: transparent; "
                               "color: {dim}; border: 1px solid {border}; border-radius: 8px; "
                               "padding: 4px 12px; }"
                               " QPushButton[role=\"range\"]:checked { background: {border}; "
                               "color: {accent}; }"),
                {{"bg", ocean::bg},
                 {"dim", ocean::text_dim},
                 {"border", ocean::glass_border},
                 {"accent", ocean::accent}});
}

}  // namespace

QString app_style_sheet() {
    return QStringList{panels(),          header(),          alert_banner(),     top_up_notice(),
                       primary_buttons(), outline_buttons(), disabled_buttons(), form_controls(),
                       form_scroll_bar(), history_window()}
        .join(QLatin1Char(' '));
}

}  // namespace quillmere
