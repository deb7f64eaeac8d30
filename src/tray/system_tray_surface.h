#pragma once

#include "tray/tray_surface.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

class QTimer;

namespace quillmere {

// The tray through Qt's QSystemTrayIcon. A tray that comes up later is noticed through the
// status-notifier watcher's arrival on the session bus and, for trays that do not use it, a look
// once a minute while there is none.
class SystemTraySurface : public QObject, public TraySurface {
    Q_OBJECT
  public:
    SystemTraySurface();
    ~SystemTraySurface() override;

    bool tray_available() override;
    void show(QMenu* menu, Activated activated) override;
    void set_icon(const QIcon& icon) override;
    void set_tooltip(const QString& text) override;
    void show_message(const QString& title, const QString& text,
                      QSystemTrayIcon::MessageIcon icon) override;
    void watch_for_tray(std::function<void()> check) override;

  private:
    void make_icon();

    QSystemTrayIcon* icon_ = nullptr;
    QPointer<QMenu> menu_;
    Activated activated_;
    QIcon picture_;
    QString tooltip_;
    std::function<void()> check_;
    QTimer* look_again_ = nullptr;
};

}  // namespace quillmere
