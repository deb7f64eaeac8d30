#include "tray/tray_indicator.h"

#include "tray/tray_icon_image.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace quillmere {
namespace {

// Drawn at the sizes trays ask for most; Qt picks the nearest.
constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64};

QIcon meter_icon(double percent) {
    QIcon icon;
    for (const int size : ICON_SIZES) {
        icon.addPixmap(QPixmap::fromImage(tray_icon_image(percent, size)));
    }
    return icon;
}

}  // namespace

TrayIndicator::TrayIndicator(TrayActions actions, QObject* parent)
    : QObject(parent), actions_(std::move(actions)) {
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("tray_menu"));
    menu_->setAccessibleName(QStringLiteral("Quillmere"));
    const auto add = [this](const QString& text, const std::function<void()>& action) {
        menu_->addAction(text, this, [action] {
            if (action) {
                action();
            }
        });
    };
    add(QStringLiteral("Refresh now"), actions_.refresh_now);
    add(QStringLiteral("New Session"), actions_.new_session);
    add(QStringLiteral("History"), actions_.open_history);
    add(QStringLiteral("Open DeepSeek usage page"), actions_.open_usage_page);
    menu_->addSeparator();
    add(QStringLiteral("Quit"), actions_.quit);

    // Asking the desktop for its tray is a bus round trip: it waits until the window is up.
    QTimer::singleShot(0, this, [this] { show_icon(); });
}

void TrayIndicator::show_icon() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    icon_ = new QSystemTrayIcon(meter_icon(percent_), this);
    icon_->setContextMenu(menu_);
    icon_->setToolTip(tooltip_);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && actions_.raise_window) {
                    actions_.raise_window();
                }
            });
    icon_->show();
}

TrayIndicator::~TrayIndicator() {
    delete icon_;
    delete menu_;
}

bool TrayIndicator::available() const {
    return icon_ != nullptr;
}

void TrayIndicator::update(double percent, const QString& tooltip) {
    percent_ = percent;
    tooltip_ = tooltip;
    if (icon_ == nullptr) {
        return;
    }
    icon_->setIcon(meter_icon(percent));
    icon_->setToolTip(tooltip);
}

void TrayIndicator::show_message(const QString& title, const QString& message) {
    if (icon_ != nullptr && QSystemTrayIcon::supportsMessages()) {
        icon_->showMessage(title, message, QSystemTrayIcon::Warning);
    }
}

}  // namespace quillmere
