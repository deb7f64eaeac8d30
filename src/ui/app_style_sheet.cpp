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
                       " #stat_box { background: {bg}; border-radius: 10px; }"),
        {{"glass", ocean::glass}, {"glass_border", ocean::glass_border}, {"bg", ocean::bg}});
}

QString header() {
    return rule(QStringLiteral("QPushButton#back_btn { background: transparent; color: {accent}; "
                               "border: 1px solid {glass_border}; border-radius: 8px; }"
                               " QPushButton#back_btn:hover { background: {glass_border}; }"),
                {{"accent", ocean::accent}, {"glass_border", ocean::glass_border}});
}

QString alert_banner() {
    return rule(
        QStringLiteral("#alert_frame { background: {alert_bg}; border: 1px solid {alert_red}; "
                       "border-radius: 10px; }"
                       " QPushButton#dismiss_btn { background: transparent; color: {soft}; "
                       "border: none; border-radius: 8px; }"
                       " QPushButton#dismiss_btn:hover { background: {hover}; }"),
        {{"alert_bg", ocean::alert_bg},
         {"alert_red", ocean::alert_red},
         {"soft", ocean::alert_soft},
         {"hover", ocean::alert_hover}});
}

// Primary buttons: accent face and dark text; the disabled face shows a save in progress.
QString primary_buttons() {
    return rule(QStringLiteral("QPushButton#refresh_btn, QPushButton#save_btn { "
                               "background: {accent}; color: {on_accent}; border: none; "
                               "border-radius: 10px; padding: 6px 12px; }"
                               " QPushButton#save_btn { padding: 7px 12px; }"
                               " QPushButton#refresh_btn:hover, QPushButton#save_btn:hover, "
                               "QPushButton#save_btn:disabled { background: {hover}; }"),
                {{"accent", ocean::accent},
                 {"on_accent", ocean::on_accent},
                 {"hover", ocean::accent_hover}});
}

// Outline buttons: a transparent face and a border; the text colour tells them apart.
QString outline_buttons() {
    return rule(
        QStringLiteral("QPushButton#new_session_btn, QPushButton#dash_settings_btn, "
                       "QPushButton#browser_btn, QPushButton#dash_back_btn { "
                       "background: transparent; border: 1px solid {border}; "
                       "border-radius: 10px; padding: 6px 12px; }"
                       " QPushButton#new_session_btn:hover, "
                       "QPushButton#dash_settings_btn:hover, QPushButton#browser_btn:hover, "
                       "QPushButton#dash_back_btn:hover { background: {border}; }"
                       " QPushButton#new_session_btn, QPushButton#browser_btn { "
                       "color: {accent}; }"
                       " QPushButton#dash_settings_btn, QPushButton#dash_back_btn { "
                       "color: {dim}; }"),
        {{"border", ocean::glass_border}, {"accent", ocean::accent}, {"dim", ocean::text_dim}});
}

QString form_controls() {
    return rule(
        QStringLiteral("QLineEdit[role=\"entry\"] { background: "
                       "{bg}; color: {text}; "
                       "border: 2px solid {border}; border-radius: 6px; padding: 3px 6px; }"

                       " QComboBox[role=\"option_menu\"] { background: {bg}; color: {text}; "
                       "border: none; border-radius: 6px; padding: 4px 8px; }"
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
         {"glass", ocean::glass}});
}

// The history window's choice of 7 or 30 days: outline buttons, the chosen one filled.
QString history_window() {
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
    return QStringList{panels(),          header(),        alert_banner(),  primary_buttons(),
                       outline_buttons(), form_controls(), history_window()}
        .join(QLatin1Char(' '));
}

}  // namespace quillmere
