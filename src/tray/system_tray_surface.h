#pragma once

#include "tray/tray_surface.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <optional>
#include <utility>

namespace quillmere {

// The tray through Qt's QSystemTrayIcon. A tray that comes up later is noticed as its protocol
// announces it: the status-notifier watcher's arrival on the session bus and its
// StatusNotifierHostRegistered signal, or, for an X11 tray of the older kind, a new owner of the
// tray selection. Qt is asked about the tray only once the desktop has one, as it keeps its first
// answer for the whole run.
class SystemTraySurface : public QObject, public TraySurface {
    Q_OBJECT
  public:
    SystemTraySurface();
    ~SystemTraySurface() override;

    bool tray_available() override;
    void show(QMenu* menu, Activated activated) override;
    void set_icon(const QIcon& icon) override;
    void set_tooltip(const QString& text) override;
    void ask_attention(const QString& title, const QString& text) override;
    void end_attention() override;
    void watch_for_tray(std::function<void()> check) override;

  private slots:
    // Asks for the icon again while there is none.
    void look();

  private:
    void make_icon();
    void hold_attention();

    QSystemTrayIcon* icon_ = nullptr;
    QPointer<QMenu> menu_;
    Activated activated_;
    QIcon picture_;
    QString tooltip_;
    std::function<void()> check_;
    // Whether Qt put the icon in a status-notifier tray; decided with the first icon, as Qt does.
    std::optional<bool> status_notifier_;
    // The message the tray holds while it asks for attention.
    std::optional<std::pair<QString, QString>> attention_;
};

}  // namespace quillmere
