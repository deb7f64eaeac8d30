/*
 * Holds the latest percent, tooltip, account state and attention message, and passes them to a
 * tray surface once the desktop has a tray. Until then update() and ask_attention() only store
 * what they are given, and show_icon() hands it over when a tray is found. From then on update()
 * goes through send_changes(), which compares with what was last sent so that equal pictures and
 * tooltips are not sent twice.
 */
#include "tray/tray_indicator.h"

#include "tray/system_tray_surface.h"
#include "tray/tray_icon_image.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QTimer>

namespace quillmere {
namespace {

// Drawn at the sizes trays ask for most; Qt picks the nearest.
constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64};

QIcon meter_icon(double percent, bool verified, bool available) {
    QIcon icon;
    for (const int size : ICON_SIZES) {
        icon.addPixmap(QPixmap::fromImage(tray_icon_image(percent, size, verified, available)));
    }
    return icon;
}

}  // namespace

TrayIndicator::TrayIndicator(TrayActions actions, std::shared_ptr<TraySurface> surface,
                             QObject* parent)
    : QObject(parent), actions_(std::move(actions)), surface_(std::move(surface)) {
    if (!surface_) {
        surface_ = std::make_shared<SystemTraySurface>();
    }
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("tray_menu"));
    menu_->setAccessibleName(QStringLiteral("Quillmere"));
    // Calling an empty std::function would throw, so an action that the caller left unset gives an
    // entry that does nothing.
    const auto add = [this](const QString& text, const std::function<void()>& action) {
        return menu_->addAction(text, this, [action] {
            if (action) {
                action();
            }
        });
    };
    refresh_ = add(QCoreApplication::translate("Tray", "Refresh now"), actions_.refresh_now);
    new_session_ = add(QCoreApplication::translate("Tray", "New Session"), actions_.new_session);
    add(QCoreApplication::translate("Tray", "History"), actions_.open_history);
    add(QCoreApplication::translate("Tray", "Open DeepSeek usage page"), actions_.open_usage_page);
    menu_->addSeparator();
    add(QCoreApplication::translate("Tray", "Quit"), actions_.quit);

    // Asking the desktop for its tray is a bus round trip: it waits until the window is up.
    QTimer::singleShot(0, this, [this] {
        // The watch starts before the first look, so a tray that comes up between the two is still
        // noticed. Once the icon is shown, further calls of show_icon() return at once.
        surface_->watch_for_tray([this] { show_icon(); });
        show_icon();
    });
}

void TrayIndicator::show_icon() {
    if (shown_ || !surface_->tray_available()) {
        return;
    }
    shown_ = true;
    // Nothing has been sent before this call, so both sent_ values are empty, differ from any
    // value and let the picture and the tooltip through. The icon thus has both before show() puts
    // it in the tray.
    send_changes();
    surface_->show(menu_, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && actions_.raise_window) {
            actions_.raise_window();
        }
    });
    if (attention_) {
        surface_->ask_attention(attention_->first, attention_->second);
    }
}

TrayIndicator::~TrayIndicator() {
    // The surface may outlive the indicator (tests hold it); the menu goes with the indicator.
    surface_.reset();
    delete menu_;
}

void TrayIndicator::update(double percent, const QString& tooltip) {
    percent_ = percent;
    tooltip_ = tooltip;
    if (shown_) {
        send_changes();
    }
}

void TrayIndicator::send_changes() {
    const TrayIconLook look = tray_icon_look(percent_, verified_, available_);
    if (sent_look_ != look) {
        surface_->set_icon(meter_icon(percent_, verified_, available_));
        sent_look_ = look;
    }
    if (sent_tooltip_ != tooltip_) {
        surface_->set_tooltip(tooltip_);
        sent_tooltip_ = tooltip_;
    }
}

void TrayIndicator::set_account_verified(bool verified) {
    refresh_->setEnabled(verified);
    new_session_->setEnabled(verified);
    verified_ = verified;
}

void TrayIndicator::ask_attention(const QString& title, const QString& message) {
    // A newer message replaces the one before. It is kept after it has been sent, since
    // end_attention() acts only while one is stored.
    attention_.emplace(title, message);
    if (shown_) {
        surface_->ask_attention(title, message);
    }
}

void TrayIndicator::end_attention() {
    if (!attention_) {
        return;
    }
    attention_.reset();
    if (shown_) {
        surface_->end_attention();
    }
}

}  // namespace quillmere
