#pragma once

#include "tray/tray_surface.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

class QTimer;

namespace quillmere {

// The tray through Qt's QSystemTrayIcon. A tray that comes up later is noticed through the
// status-notifier watcher's arrival on the session bus (or its host's), and, for trays that do not
// use it, a look once a minute while there is none. Qt is asked about the tray only once the
// desktop has one, as it keeps its first answer for the whole run.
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

  private slots:
    // Asks for the icon again while there is none.
    void look();

  private:
    void make_icon();

    QSystemTrayIcon* icon_ = nullptr;
    QPointer<QMenu> menu_;
    Activated activated_;
    QIcon picture_;
    QString tooltip_;
    std::function<void()> check_;
    QTimer* look_again_ = nullptr;
    QTimer* look_soon_ = nullptr;
    int looks_soon_left_ = 0;
};

}  // namespace quillmere
