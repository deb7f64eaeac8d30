#include "tray/system_tray_surface.h"

#include "tray/desktop_tray_available.h"
#include "tray/xembed_tray_watch.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QMenu>

#include <limits>

namespace quillmere {
namespace {

const QString NOTIFIER_WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString NOTIFIER_WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");
// Qt holds a status-notifier item's attention state for as long as its message shows; the
// longest it takes is held until end_attention() ends it sooner.
constexpr int HOLD_ATTENTION_MS = std::numeric_limits<int>::max();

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
}

void SystemTraySurface::make_icon() {
    // Qt picks the kind of tray with its first icon and keeps it for the run.
    if (!status_notifier_) {
        status_notifier_ = status_notifier_host_up();
    }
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
    if (attention_) {
        hold_attention();
    }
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

void SystemTraySurface::ask_attention(const QString& title, const QString& text) {
    attention_.emplace(title, text);
    if (icon_ != nullptr) {
        hold_attention();
    }
}

void SystemTraySurface::hold_attention() {
    if (!QSystemTrayIcon::supportsMessages()) {
        return;
    }
    const auto& [title, text] = *attention_;
    if (status_notifier_.value_or(false)) {
        // The item's attention icon is the meter itself.
        icon_->showMessage(title, text, picture_, HOLD_ATTENTION_MS);
    } else {
        // A balloon held for hours would cover the screen: it shows for Qt's usual time.
        icon_->showMessage(title, text, QSystemTrayIcon::NoIcon);
        attention_.reset();
    }
}

void SystemTraySurface::end_attention() {
    if (!attention_) {
        return;
    }
    attention_.reset();
    // Qt has no call that ends the attention state early; an icon made anew starts without it.
    if (icon_ != nullptr) {
        make_icon();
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
            return;
        }
        look();
    });
    // A host that comes up behind a watcher already there; the watcher announces each one.
    QDBusConnection::sessionBus().connect(QString(), NOTIFIER_WATCHER_PATH, NOTIFIER_WATCHER,
                                          QStringLiteral("StatusNotifierHostRegistered"), this,
                                          SLOT(look()));
    auto* xembed = new XembedTrayWatch(this);
    connect(xembed, &XembedTrayWatch::tray_came_up, this, &SystemTraySurface::look);
}

// This has to stay a declared slot, because the host signal's connection names it by string. Once
// an icon exists the call does nothing, so late signals and ticks are harmless.
void SystemTraySurface::look() {
    if (icon_ == nullptr && check_) {
        check_();
    }
}

}  // namespace quillmere
