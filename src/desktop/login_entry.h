#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillmere {

// An autostart entry as a desktop session reads it at login: through GLib's key-file reader,
// which GNOME's session and GLib's launcher use, and by the rules they apply before starting
// one.
class LoginEntry {
  public:
    // Nothing for an entry the session does not load at all: text that GLib's key-file reader
    // refuses, a first group other than [Desktop Entry], or a Type other than Application.
    static std::optional<LoginEntry> read(const QByteArray& text);

    // The session passes the entry over: Hidden, switched off for GNOME
    // (X-GNOME-Autostart-enabled, any value but a true one), or not to be shown on any of
    // `desktops` (the names XDG_CURRENT_DESKTOP lists) by OnlyShowIn and NotShowIn.
    bool skipped_on(const QStringList& desktops) const;
    // The program TryExec names, which must be there for the entry to run; empty when none.
    const QString& try_exec() const { return try_exec_; }
    // The program the Exec command starts: its first word once split as the launcher splits
    // it; empty when there is no Exec value or it cannot be split.
    const QString& program() const { return program_; }

  private:
    LoginEntry() = default;
    bool shown_on(const QStringList& desktops) const;

    bool hidden_ = false;
    bool enabled_ = true;
    std::optional<QStringList> only_show_in_;
    QStringList not_show_in_;
    QString try_exec_;
    QString program_;
};

}  // namespace quillmere
