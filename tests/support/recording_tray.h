#pragma once

#include "tray/tray_surface.h"

#include <QIcon>

#include <utility>
#include <vector>

namespace quillmere::testing {

// Stands in for the desktop's tray: records what it would show, and lets a test click it or
// bring a tray up later.
class RecordingTray : public TraySurface {
  public:
    struct Message {
        QString title;
        QString text;
    };

    bool tray_available() override { return available; }
    void show(QMenu* shown_menu, Activated on_activated) override {
        shown = true;
        menu = shown_menu;
        activated = std::move(on_activated);
    }
    void set_icon(const QIcon& picture) override {
        icon = picture;
        ++icons_sent;
    }
    void set_tooltip(const QString& text) override {
        tooltip = text;
        ++tooltips_sent;
    }
    void ask_attention(const QString& title, const QString& text) override {
        messages.push_back({title, text});
        attention = true;
    }
    void end_attention() override { attention = false; }
    void watch_for_tray(std::function<void()> check) override { tray_appeared = std::move(check); }

    // What a tray would draw at 64 px.
    QImage picture() const { return icon.pixmap(64, 64).toImage(); }

    bool available = true;
    bool shown = false;
    QMenu* menu = nullptr;
    Activated activated;
    QIcon icon;
    QString tooltip;
    int icons_sent = 0;
    int tooltips_sent = 0;
    // What the tray was asked to draw attention to, and whether it still does.
    std::vector<Message> messages;
    bool attention = false;
    std::function<void()> tray_appeared;
};

}  // namespace quillmere::testing
