/*
 * Keeps the picture, tooltip, menu and click handler apart from the Qt icon, so that they can be
 * set before an icon exists and the icon can be rebuilt from them at any time. While there is no
 * icon, bus signals and two timers lead to `look`, which runs the check given to `watch_for_tray`;
 * the search ends when `show` is called and creates the icon.
 */
#include "tray/system_tray_surface.h"

#include "tray/desktop_tray_available.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QMenu>
#include <QTimer>

namespace quillmere {
namespace {

constexpr int LOOK_AGAIN_MS = 60000;
// After the watcher's arrival, until its host has come up too.
constexpr int LOOK_SOON_MS = 1000;
constexpr int LOOKS_SOON = 10;
const QString NOTIFIER_WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString NOTIFIER_WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

SystemTraySurface::SystemTraySurface() = default;

SystemTraySurface::~SystemTraySurface() {
    // Deleted here rather than left to the QObject base, which would destroy it as a child only
    // after this class's members are gone.
    delete icon_;
}

bool SystemTraySurface::tray_available() {
    return desktop_tray_available();
}

void SystemTraySurface::show(QMenu* menu, Activated activated) {
    menu_ = menu;
    activated_ = std::move(activated);
    make_icon();
    // Both timers are created together in `watch_for_tray`, so one null test covers them; they are
    // null if `show` comes first.
    if (look_again_ != nullptr) {
        look_again_->stop();
        look_soon_->stop();
    }
}

void SystemTraySurface::make_icon() {
    // On the first call this deletes null, which does nothing; later calls replace the old icon.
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
    look_again_ = new QTimer(this);
    look_again_->setInterval(LOOK_AGAIN_MS);
    connect(look_again_, &QTimer::timeout, this, &SystemTraySurface::look);
    look_soon_ = new QTimer(this);
    look_soon_->setInterval(LOOK_SOON_MS);
    connect(look_soon_, &QTimer::timeout, this, [this] {
        // With 10 looks left, the tenth tick brings the count to 0 and stops the timer, yet still
        // looks once more below. A new watcher arrival sets the count back to 10.
        if (--looks_soon_left_ <= 0) {
            look_soon_->stop();
        }
        look();
    });
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // A restarted shell has a new watcher: an icon made before registers with it anew.
        if (icon_ != nullptr) {
            make_icon();
            return;
        }
        look();
        if (icon_ == nullptr) {
            looks_soon_left_ = LOOKS_SOON;
            look_soon_->start();
        }
    });
    // A host that comes up behind a watcher already there.
    QDBusConnection::sessionBus().connect(QString(), NOTIFIER_WATCHER_PATH, NOTIFIER_WATCHER,
                                          QStringLiteral("StatusNotifierHostRegistered"), this,
                                          SLOT(look()));
    look_again_->start();
}

// This has to stay a declared slot, because the host signal's connection names it by string. Once
// an icon exists the call does nothing, so late signals and ticks are harmless.
void SystemTraySurface::look() {
    if (icon_ == nullptr && check_) {
        check_();
    }
}

}  // namespace quillmere
