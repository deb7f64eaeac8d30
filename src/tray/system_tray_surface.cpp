#include "tray/system_tray_surface.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QMenu>
#include <QTimer>

namespace quillmere {
namespace {

constexpr int LOOK_AGAIN_MS = 60000;
const QString NOTIFIER_WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");

}  // namespace

SystemTraySurface::SystemTraySurface() = default;

SystemTraySurface::~SystemTraySurface() {
    delete icon_;
}

bool SystemTraySurface::tray_available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTraySurface::show(QMenu* menu, Activated activated) {
    menu_ = menu;
    activated_ = std::move(activated);
    make_icon();
    if (look_again_ != nullptr) {
        look_again_->stop();
    }
}

void SystemTraySurface::make_icon() {
    delete icon_;
    icon_ = new QSystemTrayIcon(picture_, this);
    icon_->setContextMenu(menu_);
    icon_->setToolTip(tooltip_);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (activated_) {
                    activated_(reason);
                }
            });
    icon_->show();
}

void SystemTraySurface::set_icon(const QIcon& icon) {
    picture_ = icon;
    if (icon_ != nullptr) {
        icon_->setIcon(icon);
    }
}

void SystemTraySurface::set_tooltip(const QString& text) {
    tooltip_ = text;
    if (icon_ != nullptr) {
        icon_->setToolTip(text);
    }
}

void SystemTraySurface::show_message(const QString& title, const QString& text,
                                     QSystemTrayIcon::MessageIcon icon) {
    if (icon_ != nullptr && QSystemTrayIcon::supportsMessages()) {
        icon_->showMessage(title, text, icon);
    }
}

void SystemTraySurface::watch_for_tray(std::function<void()> check) {
    check_ = std::move(check);
    auto* watcher = new QDBusServiceWatcher(NOTIFIER_WATCHER, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // A restarted shell has a new watcher: an icon made before registers with it anew.
        if (icon_ != nullptr) {
            make_icon();
        } else if (check_) {
            check_();
        }
    });
    look_again_ = new QTimer(this);
    look_again_->setInterval(LOOK_AGAIN_MS);
    connect(look_again_, &QTimer::timeout, this, [this] {
        if (icon_ == nullptr && check_) {
            check_();
        }
    });
    look_again_->start();
}

}  // namespace quillmere
