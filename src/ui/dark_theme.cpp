#include "ui/dark_theme.h"

#include "ui/fonts.h"
#include "ui/ocean.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace quillmere {
namespace {

QColor color(std::string_view name) {
    return QColor(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace

void apply_dark_theme(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette;
    palette.setColor(QPalette::Window, color(ocean::bg));
    palette.setColor(QPalette::WindowText, QColor("#dce4ee"));
    palette.setColor(QPalette::Base, color(ocean::bg));
    palette.setColor(QPalette::AlternateBase, color(ocean::glass));
    palette.setColor(QPalette::Text, color(ocean::text_main));
    palette.setColor(QPalette::Button, QColor("#1f6aa5"));
    palette.setColor(QPalette::ButtonText, QColor("#dce4ee"));
    palette.setColor(QPalette::Highlight, QColor("#1f6aa5"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, color(ocean::glass));
    palette.setColor(QPalette::ToolTipText, color(ocean::text_main));
    palette.setColor(QPalette::PlaceholderText, color(ocean::text_dim));
    palette.setColor(QPalette::Link, color(ocean::accent));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#6b7c8f"));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor("#6b7c8f"));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#6b7c8f"));
    app.setPalette(palette);

    app.setFont(ui_font(13));
}

}  // namespace quillmere
