/*
 * Installs the application-wide look in three steps: style, then palette, then font. The palette
 * draws on the ocean constants, except for the white of highlighted text, and disabled widgets get
 * one muted shade for their text.
 */
#include "ui/dark_theme.h"

#include "ui/fonts.h"
#include "ui/menu_indicator_style.h"
#include "ui/ocean.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace quillmere {
namespace {

// The view carries its own length, so pointer and size are passed on rather than relying on a
// terminating null.
QColor color(std::string_view name) {
    return QColor(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace

void apply_dark_theme(QApplication& app) {
    // The application owns the style set here, and the proxy style owns the Fusion base.
    app.setStyle(new MenuIndicatorStyle(QStyleFactory::create(QStringLiteral("Fusion"))));

    QPalette palette;
    palette.setColor(QPalette::Window, color(ocean::bg));
    palette.setColor(QPalette::WindowText, color(ocean::theme_text));
    palette.setColor(QPalette::Base, color(ocean::bg));
    palette.setColor(QPalette::AlternateBase, color(ocean::glass));
    palette.setColor(QPalette::Text, color(ocean::text_main));
    palette.setColor(QPalette::Button, color(ocean::theme_blue));
    palette.setColor(QPalette::ButtonText, color(ocean::theme_text));
    palette.setColor(QPalette::Highlight, color(ocean::theme_blue));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, color(ocean::glass));
    palette.setColor(QPalette::ToolTipText, color(ocean::text_main));
    palette.setColor(QPalette::PlaceholderText, color(ocean::text_dim));
    palette.setColor(QPalette::Link, color(ocean::accent));
    // setColor() without a group writes every colour group, so these disabled shades must follow
    // the general ones.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color(ocean::theme_disabled));
    palette.setColor(QPalette::Disabled, QPalette::Text, color(ocean::theme_disabled));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(ocean::theme_disabled));
    app.setPalette(palette);

    app.setFont(ui_font(13));
}

}  // namespace quillmere
